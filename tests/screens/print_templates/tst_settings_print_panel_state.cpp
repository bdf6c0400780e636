// ctest-label: integration
// The "Bill & Tem nhãn" settings panel against the sandbox: it reads print_config from the app
// settings (any other value is an empty configuration), shows a failed read and keeps what it had,
// drops a read it was closed during, keeps the configuration the designer reports, and a refresh or
// leaving the section first sends the designer's waiting edit, reading the settings only after it
// landed, so the designer opens on it.
#include "services/api/settings_api.h"
#include "settings_print_panel_state.h"
#include "settings_tab_state.h"
#include "support/fake_debouncer_time.h"
#include "support/finished_calls.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "platform/machine_interfaces.h"
#include "utils/json_read.h"

#include <QPointer>
#include <QScopeGuard>
#include <QtTest/QTest>

using testjson::js;

namespace {

const QString kPanelSettings = QStringLiteral("/api/settings/app");
const QString kPanelAutoSave = QStringLiteral("/api/templates/auto-save");

} // namespace

class TestSettingsPrintPanelState : public QObject, protected SandboxSignIn
{
    Q_OBJECT
    std::unique_ptr<FakeDebouncerTime> m_time;

    std::unique_ptr<PrintSettingsPanelState> makePanel()
    {
        return std::make_unique<PrintSettingsPanelState>(*m_api, nullptr, m_time->clock(), m_time->timers());
    }

private Q_SLOTS:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        sandbox::clearRequests();
        m_time = std::make_unique<FakeDebouncerTime>();
    }
    void cleanup()
    {
        // Saves still on their way finish before the session goes.
        QTRY_VERIFY_WITH_TIMEOUT(!PrintTemplateSaver::forApi(*m_api)->busy(), 10000);
        releaseSignIn();
    }

    void readsThePrintConfiguration_data()
    {
        QTest::addColumn<Json>("document");
        QTest::addColumn<Json>("config");
        QTest::newRow("absent") << js(R"({"company": {"name": "Sala"}})") << Json::object();
        QTest::newRow("null") << js(R"({"print_config": null})") << Json::object();
        QTest::newRow("a list") << js(R"({"print_config": [1, 2]})") << Json::object();
        QTest::newRow("text") << js(R"({"print_config": "K80"})") << Json::object();
        QTest::newRow("an object") << js(R"({"print_config": {"printLang": "en", "x": 1}})") << js(R"({"printLang": "en", "x": 1})");
    }
    void readsThePrintConfiguration()
    {
        QFETCH(Json, document);
        QFETCH(Json, config);
        sandbox::scriptReply("GET", kPanelSettings, document);
        auto panel = makePanel();
        panel->reload();
        QVERIFY(panel->loading());
        QVERIFY(!panel->designer());
        QTRY_VERIFY(panel->designer());
        QVERIFY(!panel->loading());
        QVERIFY(!panel->failed());
        QCOMPARE(panel->printConfig(), config);
        QCOMPARE(panel->designer()->printConfig(), config);
        QCOMPARE(panel->designer()->kind(), QStringLiteral("bill"));
        QCOMPARE(panel->designer()->templateName(), QStringLiteral("Mẫu hóa đơn chuẩn"));
    }

    // A failed read shows its message with retry and no designer; the configuration read before stays.
    void aFailedRead()
    {
        sandbox::scriptReply("GET", kPanelSettings, js(R"({"print_config": {"printLang": "en"}})"));
        auto panel = makePanel();
        panel->reload();
        QTRY_VERIFY(panel->designer());
        sandbox::script({{"method", "GET"}, {"path", sstr(kPanelSettings)}, {"status", 500},
                         {"body", {{"error", "Exception: Không tải được cấu hình"}}}});
        panel->reload();
        QVERIFY(!panel->designer());
        QTRY_VERIFY(panel->failed());
        QCOMPARE(panel->errorText(), QStringLiteral("Không tải được cấu hình"));
        QVERIFY(!panel->loading());
        QVERIFY(!panel->designer());
        QCOMPARE(panel->printConfig(), js(R"({"printLang": "en"})"));
        // Retry.
        panel->reload();
        QTRY_VERIFY(panel->designer());
        QVERIFY(!panel->failed());
        QCOMPARE(panel->designer()->printConfig(), js(R"({"printers": ["pr-sala-quay", "pr-sala-bep", "pr-sala-bar"]})"));
    }

    // Closed while the read is on its way: nothing is applied and nothing is reported.
    void closedWhileReading()
    {
        // The read is held until the panel was closed.
        sandbox::hold("GET", kPanelSettings);
        FinishedCalls calls;
        auto panel = makePanel();
        panel->reload();
        QTRY_VERIFY(!sandbox::logged("GET", kPanelSettings).isEmpty());
        panel->close();
        QCOMPARE(sandbox::release("GET", kPanelSettings), 1);
        QVERIFY(calls.waitFor(QStringLiteral("GET"), kPanelSettings, 1));
        runTask(m_api->settings().getAppSettings());
        QCoreApplication::processEvents();
        QVERIFY(!panel->designer());
        QVERIFY(!panel->failed());
        panel->reload();
        QCOMPARE(sandbox::logged("GET", kPanelSettings).size(), 2);
    }

    // The designer's reported save is the panel's configuration; a refresh reads the server's copy
    // and opens a new designer on it.
    void keepsTheSavedConfiguration()
    {
        auto panel = makePanel();
        panel->reload();
        QTRY_VERIFY(panel->designer());
        QPointer<PrintTemplateDesignerState> first = panel->designer();
        first->setTemplateName(QStringLiteral("Bill quầy"));
        first->save();
        QTRY_COMPARE(printText(at(at(at(panel->printConfig(), "templates"), "bill"), "name")), QStringLiteral("Bill quầy"));
        QCOMPARE(panel->designer(), first.data());
        QCOMPARE(first->saveStatus(), QStringLiteral("Đã lưu"));

        panel->reload();
        QVERIFY(panel->loading());
        QVERIFY(!panel->designer());
        QTRY_VERIFY(panel->designer());
        QVERIFY(panel->designer() != first.data());
        QCOMPARE(panel->designer()->templateName(), QStringLiteral("Bill quầy"));
        QCOMPARE(panel->printConfig()["printers"], js(R"(["pr-sala-quay", "pr-sala-bep", "pr-sala-bar"])"));
    }

    // Refresh 300 ms after an edit, its save slow to land: the edit is sent first, the settings are
    // read after it landed, and the new designer shows it.
    void refreshSendsTheWaitingEditFirst()
    {
        auto panel = makePanel();
        panel->reload();
        QTRY_VERIFY(panel->designer());
        sandbox::clearRequests();
        sandbox::delayRoute("POST", kPanelAutoSave, 400);
        panel->designer()->setTemplateName(QStringLiteral("Sửa vội"));
        m_time->advanceTo(m_time->now + 300);
        panel->reload();
        QTRY_VERIFY(panel->designer());
        QCOMPARE(sandbox::requestLines(),
                 (QStringList{"POST " + kPanelAutoSave, "GET " + kPanelSettings}));
        QCOMPARE(panel->designer()->templateName(), QStringLiteral("Sửa vội"));
    }

    // Leaving the section right after an edit sends it; coming back reads it.
    void leavingTheSectionSendsTheWaitingEdit()
    {
        SettingsTabState tab({*m_api, *m_shell});
        tab.select(QStringLiteral("print"));
        auto *panel = qobject_cast<PrintSettingsPanelState *>(tab.panel());
        QVERIFY(panel);
        QTRY_VERIFY(panel->designer());
        sandbox::clearRequests();
        panel->designer()->switchKind(QStringLiteral("kitchen_ticket"));
        panel->designer()->setTemplateName(QStringLiteral("Bếp tầng 1"));
        tab.select(QStringLiteral("warehouse")); // another section, left at once: its first read is left out below
        tab.select(QStringLiteral("print"));
        panel = qobject_cast<PrintSettingsPanelState *>(tab.panel());
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(panel->designer(), 5000);
        QStringList lines = sandbox::requestLines();
        lines.removeAll(QStringLiteral("GET /api/warehouses"));
        QCOMPARE(lines, (QStringList{"POST " + kPanelAutoSave, "GET " + kPanelSettings}));
        panel->designer()->switchKind(QStringLiteral("kitchen_ticket"));
        QCOMPARE(panel->designer()->templateName(), QStringLiteral("Bếp tầng 1"));
    }

    // Signing out 300 ms after an edit: the edit is sent and answered while the session still holds
    // its token, and only then does the session end.
    void signOutSendsTheWaitingEditFirst()
    {
        auto panel = makePanel();
        panel->reload();
        QTRY_VERIFY(panel->designer());
        sandbox::clearRequests();
        sandbox::delayRoute("POST", kPanelAutoSave, 300);
        panel->designer()->setBillField(QStringLiteral("footer"), QStringLiteral("Hẹn gặp lại"));
        m_time->advanceTo(m_time->now + 300);
        runTask(m_scope->auth()->logout());
        QCOMPARE(sandbox::requestLines(), (QStringList{"POST " + kPanelAutoSave, "POST /api/logout"}));
        QCOMPARE(sandbox::logged("POST", kPanelAutoSave)[0]["headers"]["x-auth-token"].is_string(), true);
        panel.reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        const Json config = runTask(m_api->settings().getAppSettings())["print_config"];
        QCOMPARE(config["bill"]["footer"], "Hẹn gặp lại");
    }

    // The section left right after an edit whose save the server refuses: the root's toast says so,
    // and the section opened again shows the edit and sends it again.
    void aFlushedSaveThatFailsIsSaidAndKept()
    {
        QStringList toasts;
        Machine::toast = [&toasts](const QString &message, bool isError) {
            if (isError)
                toasts << message;
        };
        const auto restore = qScopeGuard([] { Machine::toast = nullptr; });
        SettingsTabState tab({*m_api, *m_shell});
        tab.select(QStringLiteral("print"));
        auto *panel = qobject_cast<PrintSettingsPanelState *>(tab.panel());
        QVERIFY(panel);
        QTRY_VERIFY(panel->designer());
        sandbox::script({{"method", "POST"}, {"path", sstr(kPanelAutoSave)}, {"status", 500},
                         {"body", {{"error", "Máy chủ bận"}}}});
        panel->designer()->setBillField(QStringLiteral("storeName"), QStringLiteral("Quán Hoa"));
        tab.select(QStringLiteral("integrations"));
        QTRY_COMPARE(toasts, QStringList{QStringLiteral("Không lưu được mẫu in: Máy chủ bận")});
        tab.select(QStringLiteral("print"));
        panel = qobject_cast<PrintSettingsPanelState *>(tab.panel());
        QTRY_VERIFY(panel->designer());
        QCOMPARE(panel->designer()->billValues().value(QStringLiteral("storeName")), QStringLiteral("Quán Hoa"));
        QTRY_COMPARE(panel->designer()->saveStatus(), QStringLiteral("Đã lưu"));
        const Json config = runTask(m_api->settings().getAppSettings())["print_config"];
        QCOMPARE(config["bill"]["storeName"], "Quán Hoa");
    }
};

QTEST_MAIN(TestSettingsPrintPanelState)
#include "tst_settings_print_panel_state.moc"
