// ctest-label: integration
// Every PIN prompt against the sandbox, by the request it guards: five wrong PINs lock the app's one
// PIN gate from the server's own word, the prompt stays shut during the wait (it says how long) and the
// server refuses the right PIN too, and once the wait has passed on both sides the right PIN goes
// through and clears the gate.
#include "services/pin_gate.h"
#include "services/save_guard.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QtTest/QTest>

using testjson::js;

namespace {

// One guarded request, with the PIN it carries.
struct PinPrompt {
    QString user, userPin; // signed in as
    QString path;
    // True sends the request through writeKeyed with a fresh request key, false through a plain
    // postJson.
    bool keyed = false;
    // Builds a new body for each try, since the same prompt is sent with wrong PINs and then with
    // the right one.
    std::function<Json(const QString &pin)> body;
};

// An audit entry stored encrypted (what the decrypt prompt is for).
Json encryptedAuditId(ApiService &api)
{
    // Looks through at most 200 entries and needs a signed-in session. With no detail starting
    // with "__ENC" the result is null, and the request then goes out with a null id.
    const Json rows = runTask(api.getJson(QStringLiteral("/api/audit?limit=200"), QStringLiteral("audit")));
    for (const Json &row : rows)
        if (row["detail"].is_string() && row["detail"].get<std::string>().rfind("__ENC", 0) == 0)
            return row["id"];
    return nullptr;
}

// The key is a parameter because the requests name the field differently: "pin" for some,
// "security_pin" for others.
Json withPin(Json body, const char *key, const QString &pin)
{
    body[key] = sstr(pin);
    return body;
}

} // namespace

// Lets QTest carry the pointer in a data column. The macro has to stand outside any namespace and
// after the type is complete.
Q_DECLARE_METATYPE(std::shared_ptr<PinPrompt>)

class TestPinGatePrompts : public QObject, protected SandboxSignIn
{
    Q_OBJECT
    qint64 m_now = 0;

    // The parameters are taken by value so that they live in the coroutine's own frame while it is
    // suspended.
    QCoro::Task<Json> send(QString path, bool keyed, Json body)
    {
        if (keyed)
            co_return co_await m_api->writeKeyed(QStringLiteral("POST"), path, std::move(body),
                                                 RequestKey::make(QStringLiteral("pin_")));
        co_return co_await m_api->postJson(path, std::move(body));
    }
    // The status the server answered (200 when it took it).
    int statusOf(const PinPrompt &prompt, const QString &pin)
    {
        Json body = prompt.body(pin);
        // The data table is built before any sign-in, so the audit row leaves its id null and it
        // is looked up here, at each try.
        if (body.contains("id") && body["id"].is_null())
            body["id"] = encryptedAuditId(*m_api);
        // Turns a refusal into its status code, so callers can compare refusals and success alike.
        // It never touches the PIN gate itself: any change in the gate comes from the API call.
        try {
            runTask(send(prompt.path, prompt.keyed, std::move(body)));
            return 200;
        } catch (const ApiException &e) {
            return e.statusCode;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        // The shared gate lives for the whole process; on this clock its waits pass only when
        // m_now is moved.
        PinGate::shared().setClock([this] { return m_now; });
    }
    // The clock lambda holds this, so it is taken out of the shared gate before the test object
    // goes away.
    void cleanupTestCase() { PinGate::shared().setClock({}); }
    void cleanup() { releaseSignIn(); }

    // Each row names who signs in, the guarded request and the PIN that request accepts. The last
    // is not always the signed-in user's own PIN.
    void everyPrompt_data()
    {
        QTest::addColumn<std::shared_ptr<PinPrompt>>("prompt");
        QTest::addColumn<QString>("rightPin");
        const auto row = [](const char *name, PinPrompt p, const char *right) {
            QTest::newRow(name) << std::make_shared<PinPrompt>(std::move(p)) << QString::fromLatin1(right);
        };
        const QString manager = QStringLiteral("quanly.hoa"), managerPin = QStringLiteral("8642");
        const QString cashier = QStringLiteral("thungan.lan"), cashierPin = QStringLiteral("1357");
        row("sign-in", {cashier, cashierPin, "/api/login", false, [](const QString &pin) {
                return withPin(js(R"({"username": "thungan.lan", "branch_id": "sala"})"), "pin", pin);
            }}, "1357");
        row("audit decrypt", {manager, managerPin, "/api/database/decrypt-audit", false, [](const QString &pin) {
                return withPin(js(R"({"id": null})"), "security_pin", pin); // the id is filled in
            }}, "8642");
        row("receiving bank account", {manager, managerPin, "/api/settings/app", false, [](const QString &pin) {
                return withPin(js(R"({"operations_config": {"payment": {"bankAccount": "0123456789"}}})"), "security_pin", pin);
            }}, "8642");
        row("bank-QR switch", {manager, managerPin, "/api/settings/app", true, [](const QString &pin) {
                return withPin(js(R"({"operations_config": {"payment": {"bankQrEnabled": false}}})"), "security_pin", pin);
            }}, "8642");
        row("static QR picture", {manager, managerPin, "/api/settings/catalogue/qr-upload", true, [](const QString &pin) {
                return withPin(js(R"({"original_name": "qr.png", "mime_type": "image/png",
                                      "data": "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=="})"),
                               "security_pin", pin);
            }}, "8642");
        row("transaction reset", {QStringLiteral("admin"), QStringLiteral("1234"), "/api/database/reset-transactions", true,
                                  [](const QString &pin) { return withPin(js("{}"), "pin", pin); }}, "1234");
        // Signed in with 2468, but the unlock itself takes 2580.
        row("guest-device unlock", {QStringLiteral("phucvu.minh"), QStringLiteral("2468"), "/api/device/ipad/unlock", false,
                                    [](const QString &pin) { return withPin(js("{}"), "pin", pin); }}, "2580");
        // The cashier signs in with 1357, while the new role needs 8642.
        row("new role", {cashier, cashierPin, "/api/settings/roles", false, [](const QString &pin) {
                return withPin(js(R"({"label": "Ca đêm", "key": "night"})"), "security_pin", pin);
            }}, "8642");
    }

    void everyPrompt()
    {
        QFETCH(std::shared_ptr<PinPrompt>, prompt);
        QFETCH(QString, rightPin);
        sandbox::reset();
        // The gate is shared by all rows, so failures from an earlier row would bring the lock on
        // too soon. The server's state is reset just above for the same reason.
        PinGate::shared().rightPin();
        signInAtSandbox(prompt->user, prompt->userPin);
        for (int i = 1; i <= PinGate::kFreeTries; ++i) {
            // 0000 is the right PIN of no row, so each pass counts as a wrong try.
            const int status = statusOf(*prompt, QStringLiteral("0000"));
            QVERIFY2(status == 401 || status == 403, qPrintable(QString::number(status)));
            // Open after each earlier try and shut exactly at the last free one. Nothing here
            // reports the failures to the gate, so this also shows that the API call does.
            QCOMPARE(PinGate::shared().locked(), i == PinGate::kFreeTries);
        }
        // m_now has not moved since the lock began, so the full 30 s are left.
        QCOMPARE(PinGate::shared().waitSeconds(), 30);

        // During the wait no prompt opens; it says how long instead.
        const qsizetype asked = m_dialogs->asked.size();
        // The right PIN is readied although no dialog may open: had one opened, a PIN would come
        // back and the asked count would grow. The same answer serves the prompt after the wait.
        m_dialogs->answer(ManagerPinDialogState::kKey, rightPin);
        const std::optional<QString> pin = runTask(requestManagerPin(*m_shell, QStringLiteral("Thử lại.")));
        QVERIFY(!pin);
        QCOMPARE(m_dialogs->asked.size(), asked);
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Nhập sai quá nhiều lần, vui lòng thử lại sau 30 giây"));
        // A patched client that sends anyway gains nothing.
        QCOMPARE(statusOf(*prompt, rightPin), 429);

        // Moves the app's clock only. The server keeps its own lock, so the request below passes
        // the same 30000 ms there; with one side alone moved, either the prompt or the request
        // would still be refused.
        m_now += 30000;
        QVERIFY(!PinGate::shared().locked());
        QVERIFY(sandbox::request("POST", QStringLiteral("/__sandbox/pin-locks/pass"), js(R"({"ms": 30000})")).status == 200);
        const std::optional<QString> given = runTask(requestManagerPin(*m_shell, QStringLiteral("Thử lại.")));
        QVERIFY(given);
        QCOMPARE(*given, rightPin);
        QCOMPARE(statusOf(*prompt, rightPin), 200);
        QVERIFY(!PinGate::shared().locked());
        // The count is back to zero without a call to rightPin here, so the server's acceptance
        // cleared it.
        QCOMPARE(PinGate::shared().failures(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPinGatePrompts)
#include "tst_pin_gate_prompts.moc"
