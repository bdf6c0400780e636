// ctest-label: integration
// The return dialog's state against the sandbox, on a paid retail bill (3 coffee bags, 1 tea box):
// the lines left after earlier returns, the steppers' limits, a fully returned bill, zero quantities
// refused, the body in its order (optional PIN, approval token, one idempotency key per dialog), the
// approval path (PIN -> grant -> the same return again) with a cancelled PIN and a refused one, other
// refusals shown, one submission at a time, and a failed load with its retry.
#include "manager_pin_dialog_state.h"
#include "providers/pos_provider.h"
#include "return_dialog_state.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "support/json_test_util.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"

#include <QtTest/QTest>

namespace {

using testjson::keysOf;
using testjson::text;

// Bodies of the return POSTs logged for this order. Tests read index 0 as the first attempt and
// index 1 as the repeat, and clear the log first where setup has posted returns of its own.
QList<Json> returnPosts(const QString &orderId)
{
    QList<Json> out;
    for (const Json &entry : sandbox::logged("POST", QStringLiteral("/api/retail/") + orderId + QStringLiteral("/return")))
        out.append(sandbox::bodyOf(entry));
    return out;
}

// Logs in with a plain sandbox request and builds an ApiService around the token it gets. Any
// status but 200 gives nullptr, which init() turns into a failure before the pointer is used.
std::unique_ptr<ApiService> signIn(const char *user, const char *pin)
{
    const Json login = {{"username", user}, {"pin", pin}, {"branch_id", "sala"}};
    const sandbox::Reply signedIn = sandbox::request("POST", QStringLiteral("/api/login"), login);
    if (signedIn.status != 200)
        return nullptr;
    return std::make_unique<ApiService>(sandbox::baseUrl(), QStringLiteral("sala"),
                                        qstr(signedIn.json["token"].get<std::string>()));
}

} // namespace

// Drives ReturnDialogState against the sandbox server. init() makes a fresh paid bill for each
// test, open() builds the state and waits for its load, and the test then steps quantities and
// confirms. Outcomes are read from four places: the state itself, the recorded toasts, the
// finished() value and the sandbox's request log. The state refers to the shell and to an
// ApiService, so it must go before cleanup() resets them; being a local of the test, it does.
class TestReturnDialogState : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiService> m_cashier;
    std::unique_ptr<ApiService> m_waiter; // may sell, may not refund
    std::unique_ptr<AppShell> m_shell;
    // Not owned: the shell holds the host after init(), so this pointer dangles once m_shell is
    // reset.
    ScriptedDialogHost *m_dialogs = nullptr;
    // Title and error flag of each message, in the order shown.
    QList<std::pair<QString, bool>> m_toasts;
    QString m_order;
    // Row 0 is the coffee (3 sold at 120.000đ), row 1 the tea (1 sold at 150.000đ). The state's
    // rows match these indices as long as no line is fully returned.
    Json m_billLines;

    // Nothing here starts the load; constructing the state does. A reply that must fail or be
    // delayed therefore has to be scripted before this call.
    std::unique_ptr<ReturnDialogState> open(ApiService &api, const QString &securityPin = {})
    {
        auto state = std::make_unique<ReturnDialogState>(api.retail(), *m_shell, m_order, m_billLines, securityPin);
        ReturnDialogState *raw = state.get();
        // QTRY_VERIFY leaves its function with a bare return, which won't compile where a value is
        // returned, hence the void lambda. On a timeout the failure is recorded but open() still
        // hands back the state.
        [&] { QTRY_VERIFY(raw->status() != LoadStatus::Loading); }();
        return state;
    }
    // Catches the value of finished(). The outer optional stays empty until the signal comes, so
    // "not finished" differs from "finished with an invalid QVariant". Connect before confirm(),
    // or the signal may be missed; the shared pointer keeps the slot's target alive as long as the
    // connection.
    static std::shared_ptr<std::optional<QVariant>> resultOf(DialogState &state)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        QObject::connect(&state, &DialogState::finished, [result](const QVariant &value) { *result = value; });
        return result;
    }
    static QVariant cell(ReturnDialogState &state, int row, int role)
    {
        ReturnLineListModel *lines = state.lines();
        return lines->data(lines->index(row), role);
    }
    // An earlier return straight through the API.
    void returnEarlier(int row, int qty)
    {
        // No idempotency key is sent, so two equal calls count as two returns:
        // earlierReturnsLeaveTheRest() calls this twice with qty 1 and finds 2 returned.
        Json item = Json::object();
        item["order_item_id"] = m_billLines[row]["order_item_id"];
        item["qty"] = qty;
        item["disposition"] = "restock";
        Json items = Json::array();
        items.push_back(item);
        Json body = Json::object();
        body["items"] = items;
        body["reason"] = "";
        body["refund_method"] = "cash";
        runTask(m_cashier->retail().retailReturn(m_order, body));
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        m_cashier = signIn("thungan.lan", "1357");
        m_waiter = signIn("phucvu.minh", "2468");
        // When this fails, Qt Test skips the test function, so no test runs with a null service.
        QVERIFY(m_cashier && m_waiter);
        PosProvider pos(m_cashier.get());
        Json counts = Json::object();
        // Two notes of 500000 make the 1000000 passed as the opening amount; keep the two in step.
        counts["500000"] = 2;
        runTask(pos.openShiftCounts(counts, 1000000, QStringLiteral("morning"), true));
        // The cash covers the bill exactly: 3 × 120000 + 150000 = 510000. Changing a quantity here
        // changes the payment and the refund figures expected below.
        const Json sale = Json::parse(R"({"client_request_id":"sale-1",
            "items":[{"sku_id":"sku-cf-hat-250","qty":3},{"sku_id":"sku-tra-sen-hop","qty":1}],
            "payments":[{"method":"cash","amount":510000}]})");
        const Json paid = runTask(m_cashier->retail().retailCheckout(sale));
        m_order = text(paid["order_id"]);
        QVERIFY(!m_order.isEmpty());
        const Json receipt = runTask(m_cashier->getJson(QStringLiteral("/api/orders/") + m_order + QStringLiteral("/receipt"),
                                                        QStringLiteral("receipt")));
        // The bill's lines as the sales history holds them.
        m_billLines = Json::array();
        // Paired with the receipt's items by index, so this list must keep the order of the sale
        // above.
        const char *skus[] = {"sku-cf-hat-250", "sku-tra-sen-hop"};
        for (int i = 0; i < 2; ++i) {
            const Json &line = receipt["items"][i];
            Json bill = Json::object();
            bill["order_item_id"] = line["id"];
            bill["qty"] = line["qty"];
            bill["name"] = line["name"];
            bill["unit_price"] = line["unit_price"];
            bill["sku_id"] = skus[i];
            m_billLines.push_back(bill);
        }
        m_shell = std::make_unique<AppShell>();
        auto dialogs = std::make_unique<ScriptedDialogHost>();
        // The raw pointer has to be taken before the move below empties the unique_ptr.
        m_dialogs = dialogs.get();
        m_shell->setDialogHost(std::move(dialogs));
        m_toasts.clear();
        AppMessenger &messenger = m_shell->messenger();
        // Copies the message at the moment it changes, since the messenger is asked for one title
        // at a time and a later message would hide an earlier one.
        connect(&messenger, &AppMessenger::serialChanged, this,
                [this, &messenger] { m_toasts.append({messenger.title(), messenger.isError()}); });
        // Drops the requests of the sign-ins, shift, sale and receipt. approvalPath() compares the
        // whole request list, so a leftover would break it.
        sandbox::clearRequests();
    }
    void cleanup()
    {
        m_shell.reset();
        m_cashier.reset();
        m_waiter.reset();
    }

    // 3 sold and 2 returned (over two returns) leaves 1: the plus step stops there, the minus at 0.
    void earlierReturnsLeaveTheRest()
    {
        // Two returns of one unit rather than one of two, so the test also proves that quantities
        // are summed across returns.
        returnEarlier(0, 1);
        returnEarlier(0, 1);
        auto state = open(*m_cashier);
        QCOMPARE(state->status(), LoadStatus::Ready);
        QCOMPARE(state->lines()->count(), 2);
        QCOMPARE(cell(*state, 0, ReturnLineListModel::SummaryRole).toString(),
                 QStringLiteral("Đã bán 3 · Đã trả 2 · Còn 1 · 120.000đ"));
        QVERIFY(!cell(*state, 0, ReturnLineListModel::CanDecreaseRole).toBool());
        // Already at 0: the step must be ignored, not go to -1.
        state->decrease(0);
        QCOMPARE(cell(*state, 0, ReturnLineListModel::QuantityRole).toInt(), 0);
        state->increase(0);
        // The first step reaches the rest of 3 - 2 = 1; this second one must change nothing.
        state->increase(0);
        QCOMPARE(cell(*state, 0, ReturnLineListModel::QuantityRole).toInt(), 1);
        QVERIFY(!cell(*state, 0, ReturnLineListModel::CanIncreaseRole).toBool());
        QCOMPARE(state->refundTotalText(), QStringLiteral("120.000đ"));
        QCOMPARE(state->confirmText(), QStringLiteral("Trả hàng 120.000đ"));
        QVERIFY(state->canConfirm());
    }

    // Nothing left: the message instead of lines, and confirm stays off and sends nothing.
    void fullyReturned()
    {
        returnEarlier(0, 3);
        returnEarlier(1, 1);
        auto state = open(*m_cashier);
        QCOMPARE(state->status(), LoadStatus::Ready);
        QCOMPARE(state->lines()->count(), 0);
        QVERIFY(!state->canConfirm());
        // returnEarlier() has just posted two returns to the same path, and returnPosts() would
        // count them.
        sandbox::clearRequests();
        state->confirm();
        // One turn of the event loop, so a request that was merely queued would show up in the
        // log.
        QTest::qWait(0);
        QVERIFY(returnPosts(m_order).isEmpty());
        QVERIFY(m_toasts.isEmpty());
    }

    // Rows start at 0, so confirming an untouched dialog has nothing to return. The refusal comes
    // inside confirm() itself, which is why the checks need no wait.
    void zeroQuantitiesRefused()
    {
        auto state = open(*m_cashier);
        state->confirm();
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{QStringLiteral("Chọn ít nhất một món để trả"), true}}));
        QVERIFY(!state->submitting());
        QVERIFY(!state->done());
        QVERIFY(returnPosts(m_order).isEmpty());
    }

    // The body in its order, with and without the PIN handed in; the server records the return.
    void recorded_data()
    {
        QTest::addColumn<QString>("securityPin");
        QTest::addColumn<QStringList>("keys");
        // The empty PIN leaves the key out altogether instead of sending it empty.
        QTest::newRow("no PIN handed in") << "" << QStringList{"items", "reason", "refund_method", "idempotency_key"};
        QTest::newRow("the locked bill's PIN")
            << "8642" << QStringList{"items", "reason", "refund_method", "security_pin", "idempotency_key"};
    }
    void recorded()
    {
        QFETCH(QString, securityPin);
        QFETCH(QStringList, keys);
        auto state = open(*m_cashier, securityPin);
        // The values the dialog opens with; both are replaced below so that the body proves the
        // edits are sent.
        QCOMPARE(state->reason(), QStringLiteral("Trả hàng / hoàn hàng"));
        QCOMPARE(state->refundMethod(), QStringLiteral("original"));
        state->increase(0);
        state->increase(0);
        // Applies to this row alone: the tea keeps its starting "restock" in the body below.
        state->setDisposition(0, QStringLiteral("damaged"));
        state->increase(1);
        // The blanks around the text must be gone from the sent reason.
        state->setReason(QStringLiteral("  Khách đổi ý  "));
        state->setRefundMethod(QStringLiteral("cash"));
        // 2 × 120000 + 1 × 150000.
        QCOMPARE(state->refundTotalText(), QStringLiteral("390.000đ"));
        const auto result = resultOf(*state);
        state->confirm();
        // True as soon as confirm() returns, before any reply can be processed; this is what
        // blocks a second press.
        QVERIFY(state->submitting());
        QVERIFY(!state->canConfirm());
        QTRY_VERIFY(result->has_value());
        QCOMPARE(result->value(), QVariant(true));
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{
                               {QStringLiteral("Đã trả hàng — bill gốc vẫn được giữ trong lịch sử."), false}}));
        const QList<Json> posts = returnPosts(m_order);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(keysOf(posts[0]), keys);
        Json items = Json::array();
        items.push_back({{"order_item_id", m_billLines[0]["order_item_id"]}, {"qty", 2}, {"disposition", "damaged"}});
        items.push_back({{"order_item_id", m_billLines[1]["order_item_id"]}, {"qty", 1}, {"disposition", "restock"}});
        // Compared as text, so the order of the keys inside each item counts as well as the
        // values.
        QCOMPARE(text(posts[0]["items"]), text(items));
        QCOMPARE(text(posts[0]["reason"]), QStringLiteral("Khách đổi ý"));
        QCOMPARE(text(posts[0]["refund_method"]), QStringLiteral("cash"));
        QCOMPARE(text(posts[0]["idempotency_key"]), state->idempotencyKey());
        // Read back from the server, so the test does not rest on the dialog's word: one return,
        // with the total the dialog showed.
        const Json earlier = runTask(m_cashier->retail().retailReturns(m_order));
        QCOMPARE(int(earlier.size()), 1);
        QCOMPARE(text(earlier[0]["refund_total"]), QStringLiteral("390000"));
    }

    // Refused for lack of authority: a manager's PIN, a one-time approval, the same return again with
    // its token and the same idempotency key.
    void approvalPath()
    {
        auto state = open(*m_waiter);
        state->increase(1);
        // Must be scripted before confirm(), because the prompt opens in the middle of the
        // submission.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        const auto result = resultOf(*state);
        state->confirm();
        QTRY_VERIFY(result->has_value());
        QCOMPARE(result->value(), QVariant(true));
        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_dialogs->asked[0].state.value("message").toString(),
                 QStringLiteral("Cần Quản lý/Admin duyệt thao tác trả hàng."));
        const QString returnPath = QStringLiteral("POST /api/retail/") + m_order + QStringLiteral("/return");
        // The load, the refused return, the grant, then the return again. An extra reload or a
        // second grant would fail here.
        QCOMPARE(sandbox::requestLines(),
                 (QStringList{QStringLiteral("GET /api/retail/") + m_order + QStringLiteral("/returns"), returnPath,
                              QStringLiteral("POST /api/approvals/grant"), returnPath}));
        // The grant names the action and this very order, along with the permission asked for and
        // the PIN typed into the prompt.
        const Json grant = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/approvals/grant")).at(0));
        QCOMPARE(text(grant), QStringLiteral(R"({"action":"return","target_id":")") + m_order
                                  + QStringLiteral(R"(","required_perm":"refund","pin":"8642"})"));
        const QList<Json> posts = returnPosts(m_order);
        QCOMPARE(keysOf(posts[0]), (QStringList{"items", "reason", "refund_method", "idempotency_key"}));
        // The token goes in before the idempotency key, which stays last.
        QCOMPARE(keysOf(posts[1]), (QStringList{"items", "reason", "refund_method", "approval_token", "idempotency_key"}));
        QVERIFY(!text(posts[1]["approval_token"]).isEmpty());
        // Same items and same key: the approved request repeats the refused one and is not a new
        // return.
        QCOMPARE(posts[1]["items"], posts[0]["items"]);
        QCOMPARE(posts[1]["idempotency_key"], posts[0]["idempotency_key"]);
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{QStringLiteral("Đã trả hàng (có Quản lý duyệt)."), false}}));
    }

    // A cancelled PIN prompt: editable again, no message, nothing granted; a refused PIN: the
    // server's text, the dialog stays.
    void approvalNotGiven_data()
    {
        QTest::addColumn<QString>("pin"); // "" cancels the prompt
        QTest::addColumn<QString>("toast");
        QTest::newRow("cancelled") << "" << "";
        // This is the cashier's PIN from init(): it exists, but carries no right to approve.
        QTest::newRow("not a manager's PIN") << "1357" << "PIN không đúng hoặc không phải Quản lý/Admin";
    }
    void approvalNotGiven()
    {
        QFETCH(QString, pin);
        QFETCH(QString, toast);
        auto state = open(*m_waiter);
        state->increase(0);
        if (pin.isEmpty())
            m_dialogs->dismiss(ManagerPinDialogState::kKey);
        else
            m_dialogs->answer(ManagerPinDialogState::kKey, pin);
        state->confirm();
        // Covers the whole chain of refusal, prompt and possible grant, as submitting() stays true
        // throughout it.
        QTRY_VERIFY(!state->submitting());
        QVERIFY(!state->done());
        QVERIFY(state->canConfirm());
        QCOMPARE(cell(*state, 0, ReturnLineListModel::QuantityRole).toInt(), 1); // choices kept
        // A cancelled prompt never asks the server; a wrong PIN asks once and is refused.
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/approvals/grant")).size(), pin.isEmpty() ? 0 : 1);
        // Without a token the return must not be sent a second time.
        QCOMPARE(returnPosts(m_order).size(), 1);
        if (toast.isEmpty())
            QVERIFY(m_toasts.isEmpty());
        else
            QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{toast, true}}));
    }

    // Any other refusal is shown (its "Exception: " removed) and the dialog stays; the retry carries the
    // same idempotency key, and no PIN is asked.
    void otherRefusalShownThenRetried()
    {
        auto state = open(*m_cashier);
        state->increase(0);
        // The scripted 409 answers the first POST; the second one gets the sandbox's ordinary
        // reply and succeeds.
        sandbox::scriptReply("POST", QStringLiteral("/api/retail/") + m_order + QStringLiteral("/return"),
                             Json{{"error", "Exception: Kho đang kiểm kê, thử lại sau"}}, 0, 409);
        state->confirm();
        QTRY_VERIFY(!state->submitting());
        QCOMPARE(m_toasts, (QList<std::pair<QString, bool>>{{QStringLiteral("Kho đang kiểm kê, thử lại sau"), true}}));
        // The text holds none of the phrases that ReturnRules::needsApproval() looks for, so no
        // manager is called.
        QVERIFY(m_dialogs->asked.isEmpty());
        QVERIFY(!state->done());
        const auto result = resultOf(*state);
        state->confirm();
        QTRY_VERIFY(result->has_value());
        const QList<Json> posts = returnPosts(m_order);
        QCOMPARE(posts.size(), 2);
        // A refusal is an answer: pressed again, it is a new return.
        QVERIFY(posts[1]["idempotency_key"] != posts[0]["idempotency_key"]);
        // idempotencyKey() gives the key of the latest attempt, so read it after the attempt it is
        // compared with.
        QCOMPARE(text(posts[1]["idempotency_key"]), state->idempotencyKey());
    }

    // The reply is lost; pressed again with the same rows, the same key gets the same return back;
    // with other rows, the bill's returns are read back first and the server's return is what counts.
    void aLostReplyThenAgain_data()
    {
        QTest::addColumn<bool>("rowsChanged");
        QTest::newRow("the same rows") << false;
        QTest::newRow("one more unit") << true;
    }
    void aLostReplyThenAgain()
    {
        QFETCH(bool, rowsChanged);
        auto state = open(*m_cashier);
        state->increase(0);
        // The server records the return but its answer never arrives. The dialog can't tell this
        // from a request that never got there, so it must not count the return as either done or
        // refused.
        sandbox::script({{"method", "POST"}, {"path", sstr(QStringLiteral("/api/retail/") + m_order + QStringLiteral("/return"))},
                         {"drop_reply", true}});
        state->confirm();
        QTRY_VERIFY(!state->submitting());
        QVERIFY(!state->done());
        if (rowsChanged)
            state->increase(0);
        const auto result = resultOf(*state);
        state->confirm();
        QTRY_VERIFY(result->has_value());
        const QList<Json> posts = returnPosts(m_order);
        // Same rows: the return is posted again under its old key and the server adds nothing.
        // Changed rows: the earlier return is found by reading back, so no second POST goes out.
        QCOMPARE(posts.size(), rowsChanged ? 1 : 2);
        const Json recorded = runTask(m_cashier->retail().retailReturns(m_order));
        QCOMPARE(recorded.size(), std::size_t(1));
        // One unit in both cases. With changed rows the extra unit is not returned; the user has
        // to open a new return for it.
        QCOMPARE(recorded[0]["items"][0]["qty"], Json(1));
        if (rowsChanged)
            QVERIFY(m_toasts.last().first.startsWith(QStringLiteral("Lần trả hàng trước đã được ghi nhận: hoàn ")));
    }

    // While a return is on its way: confirm and cancel do nothing, steppers are still.
    void oneSubmissionAtATime()
    {
        auto state = open(*m_cashier);
        state->increase(0);
        // Holds the reply back for 300 ms, so the return is still on its way during the calls
        // below.
        sandbox::delayRoute("POST", QStringLiteral("/api/retail/") + m_order + QStringLiteral("/return"), 300);
        const auto result = resultOf(*state);
        state->confirm();
        state->confirm();
        // If this cancel were accepted, the dialog would finish with false; the true checked below
        // shows it was ignored.
        state->decline();
        state->increase(0);
        QCOMPARE(cell(*state, 0, ReturnLineListModel::QuantityRole).toInt(), 1);
        QTRY_VERIFY(result->has_value());
        QCOMPARE(result->value(), QVariant(true));
        QCOMPARE(returnPosts(m_order).size(), 1);
    }

    // A failed load shows its text and nothing can be sent; "Thử lại" loads again.
    void failedLoadAndRetry()
    {
        // Set up before open(), as the load starts there. It answers one GET, so the reload below
        // gets the real returns.
        sandbox::scriptReply("GET", QStringLiteral("/api/retail/") + m_order + QStringLiteral("/returns"),
                             Json{{"error", "Máy chủ bận"}}, 0, 503);
        auto state = open(*m_cashier);
        QCOMPARE(state->status(), LoadStatus::Failed);
        QCOMPARE(state->errorText(), QStringLiteral("Máy chủ bận"));
        QVERIFY(!state->canConfirm());
        state->reload();
        // reload() switches to Loading and clears the old error at once, before the new answer
        // comes.
        QCOMPARE(state->status(), LoadStatus::Loading);
        QCOMPARE(state->errorText(), QString());
        QTRY_COMPARE(state->status(), LoadStatus::Ready);
        QCOMPARE(state->lines()->count(), 2);
    }

    // Through the dialog host: "Hủy" gives false, closing it another way gives nothing.
    void throughTheDialogHost()
    {
        // The cast holds because the script is tied to ReturnDialogState's own key.
        m_dialogs->script(ReturnDialogState::kKey, [](DialogState &dialog) {
            static_cast<ReturnDialogState &>(dialog).decline();
        });
        const std::optional<bool> declined =
            runTask(showReturnDialog(*m_shell, m_cashier->retail(), m_order, m_billLines));
        // Callers must tell three results apart: true for a recorded return, false for a cancel,
        // and an empty optional when the dialog was closed otherwise.
        QCOMPARE(declined, std::optional<bool>(false));
        m_dialogs->dismiss(ReturnDialogState::kKey);
        QCOMPARE(runTask(showReturnDialog(*m_shell, m_cashier->retail(), m_order, m_billLines)), std::optional<bool>());
    }
};

// The state and its shell are tested without any QML or window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestReturnDialogState)
#include "tst_return_dialog_state.moc"
