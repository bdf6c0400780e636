// ctest-label: integration
// The connections panel against the sandbox: the page after the probe and the settings, the status
// reads with their fallbacks, a failed settings read before and after the first measure, the
// real-time reload filter through the debouncer, and the card terminal save: a manager PIN, a port
// refused with a message, and a save that lays only the card terminal onto a fresh read so what
// another panel or device saved meanwhile stays. The printer registry: rows this user may not see
// kept on save, a save that replaces only the rows this person changed (the template designer's
// auto-saves and another device's rows stay), test prints that act once and keep unsaved edits, the
// checks before the PIN, and the OS printer sync and chooser.
// ctest-env: TZ=UTC
#include "connections_panel_state.h"
#include "services/api/printing_api.h"
#include "services/api/settings_api.h"
#include "services/socket_service.h"
#include "services/system_log.h"
#include "support/fake_debouncer_time.h"
#include "support/json_test_util.h"
#include "services/save_guard.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"
#include "widgets/confirm_dialog_state.h"
#include "printer_editor_chooser_dialog_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using testjson::js;

namespace {

const QString kConnSettings = QStringLiteral("/api/settings/app");
const QString kConnStatus = QStringLiteral("/api/settings/connections/status");

int connSettingsReads() { return int(sandbox::logged("GET", kConnSettings).size()); }

const char *kRegistry = R"J([
    {"id": "bep", "connection": "lan", "ip": "10.0.0.5", "port": 9100, "label": "Bếp", "output": "kitchen_ticket", "stations": ["kitchen"]},
    {"id": "quay", "connection": "system", "systemName": "XP-80C (USB002)", "label": "Quầy", "output": "receipt", "note": "x"},
    {"id": "bep2", "connection": "lan", "ip": "10.0.0.6", "label": "Bếp 2", "output": "kitchen_ticket"}])J";

} // namespace

class TestConnectionsPanelState : public QObject, protected SandboxSignIn
{
    Q_OBJECT
    FakeDebouncerTime m_time;

    std::unique_ptr<ConnectionsPanelState> makePanel()
    {
        return std::make_unique<ConnectionsPanelState>(*m_api, *m_shell, nullptr, m_time.clock(), m_time.timers());
    }
    std::unique_ptr<ConnectionsPanelState> measuredPanel()
    {
        auto panel = makePanel();
        panel->reload();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(panel->measured() && !panel->probing(), 15000); }();
        return panel;
    }
    Json storedOps()
    {
        return runTask(m_api->settings().getAppSettings())["operations_config"];
    }

private Q_SLOTS:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        sandbox::clearRequests();
    }
    void cleanup() { releaseSignIn(); }

    // The page shows after the probe and the settings; the five reads follow and fill the views.
    void loadsThenMeasures()
    {
        runTask(m_api->printing().testPrinter(QStringLiteral("pr-sala-quay"), RequestKey::make(QStringLiteral("tp_"))));
        // The status read is held until the page is checked, however long that takes.
        sandbox::hold("GET", kConnStatus);
        auto panel = makePanel();
        panel->reload();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->loading(), 10000);
        QVERIFY(!panel->measured());
        QVERIFY(panel->probing());
        QCOMPARE(panel->internetPill().value("text").toString(), QStringLiteral("Đang đo…"));
        QVERIFY(panel->apiPill().value("text").toString().startsWith(QStringLiteral("OK · ")));
        QVERIFY(panel->endpointText().endsWith(QStringLiteral("/health")));
        QCOMPARE(panel->ctProvider(), QStringLiteral("Máy POS Vietcombank")); // the seeded terminal
        QCOMPARE(panel->ctMode(), QStringLiteral("auto"));
        QCOMPARE(panel->ctPort(), QStringLiteral("25000"));

        QVERIFY(tillora::test::waitFor([] { return sandbox::release("GET", kConnStatus) == 1; }, 10000));
        QTRY_VERIFY_WITH_TIMEOUT(panel->measured(), 10000);
        QCOMPARE(panel->internetPill().value("text").toString(), QStringLiteral("OK · 35ms"));
        QCOMPARE(panel->serverIpsText(), QStringLiteral("127.0.0.1"));
        QCOMPARE(panel->storageRows().first().toMap().value("text").toString(), QStringLiteral("SQLite · WAL mode"));
        QCOMPARE(panel->devicesTitle(), QStringLiteral("Thiết bị & POS đang hoạt động (0)"));
        QVERIFY(panel->jobs()->count() >= 1);
        QCOMPARE(panel->jobs()->rows().first().value("title").toString(), QStringLiteral("In thử · In thử Máy in hóa đơn quầy"));
        QCOMPARE(panel->agentDevices().size(), size_t(2));
        QCOMPARE(panel->systemPrinters().size(), size_t(4));
        const QStringList lines = sandbox::requestLines();
        QVERIFY(lines.contains(QStringLiteral("GET /api/settings/connections/status")));
        QVERIFY(lines.contains(QStringLiteral("GET /api/agent/devices")));

        // The refresh asks the server to measure again.
        sandbox::clearRequests();
        panel->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!sandbox::logged("GET", kConnStatus).isEmpty(), 10000);
        QVERIFY(QString::fromStdString(sandbox::logged("GET", kConnStatus).first().value("query", std::string())).contains(QStringLiteral("force=1")));
    }

    // A failed status read measures nothing: grey dashes, never "no internet" nor storage as if read;
    // the other reads still fill their views.
    void statusReadFails()
    {
        runTask(m_api->printing().testPrinter(QStringLiteral("pr-sala-quay"), RequestKey::make(QStringLiteral("tp_"))));
        sandbox::scriptReply("GET", kConnStatus, js(R"({"error": "down"})"), 0, 500);
        auto panel = measuredPanel();
        QCOMPARE(panel->internetPill(), (QVariantMap{{"text", "—"}, {"color", ConnectionsRules::kGrey}}));
        for (const QVariant &row : panel->storageRows())
            QCOMPARE(row.toMap().value("text").toString(), QStringLiteral("—"));
        QCOMPARE(panel->serverIpsText(), QStringLiteral("—"));
        QCOMPARE(panel->devices()->count(), 0);
        QVERIFY(panel->jobs()->count() >= 1);
        QVERIFY(!panel->failed());
    }

    // Before the first measure a failed settings read is the page's message; after it, the page stays.
    void settingsReadFails()
    {
        sandbox::scriptReply("GET", kConnSettings, js(R"({"error": "Máy chủ bận"})"), 0, 503);
        auto panel = makePanel();
        panel->reload();
        QTRY_VERIFY_WITH_TIMEOUT(panel->failed(), 15000);
        QVERIFY(!panel->loading());
        QVERIFY(!panel->measured());
        QVERIFY(!panel->probing()); // the status reads were not started
        QCOMPARE(panel->errorText(), QStringLiteral("Máy chủ bận"));

        panel->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(panel->measured(), 15000);
        QVERIFY(!panel->failed());
        panel->setCtTerminalName(QStringLiteral("Quầy 1"));
        sandbox::scriptReply("GET", kConnSettings, js(R"({"error": "Máy chủ bận"})"), 0, 503);
        panel->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(panel->failed(), 15000);
        QVERIFY(panel->measured());
        QCOMPARE(panel->ctTerminalName(), QStringLiteral("Quầy 1"));
    }

    void realtimeFilter_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("reloads");
        QTest::newRow("operations_config only") << "settings:updated" << R"({"keys": ["operations_config"]})" << 0;
        QTest::newRow("print_config with others") << "settings:updated" << R"({"keys": ["loyalty_config", "print_config"]})" << 1;
        QTest::newRow("empty keys") << "settings:updated" << R"({"keys": []})" << 1;
        QTest::newRow("no keys") << "settings:updated" << R"({})" << 1;
        QTest::newRow("not a map") << "settings:updated" << R"("print")" << 1;
        QTest::newRow("reconnected") << "sync:reconnected" << R"(null)" << 1;
        QTest::newRow("another event") << "order:updated" << R"({})" << 0;
    }
    // One reload 400 ms after the event, none before.
    void realtimeFilter()
    {
        QFETCH(QString, event);
        QFETCH(QString, payload);
        QFETCH(int, reloads);
        auto panel = measuredPanel();
        sandbox::clearRequests();
        panel->onSocketEvent(event, js(payload.toUtf8().constData()));
        m_time.advanceTo(m_time.now + 399);
        QCOMPARE(connSettingsReads(), 0);
        m_time.advanceTo(m_time.now + 1);
        if (reloads)
            QTRY_COMPARE_WITH_TIMEOUT(connSettingsReads(), reloads, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->loading() && !panel->probing(), 10000);
        QCOMPARE(connSettingsReads(), reloads);
    }

    // Three events within 300 ms reload once; a steady stream reloads 2 s after its first event at the
    // latest; a closed panel drops what was pending.
    void realtimeBursts()
    {
        auto panel = measuredPanel();
        sandbox::clearRequests();
        const Json printConfig = js(R"({"keys": ["print_config"]})");
        for (int i = 0; i < 3; ++i) {
            panel->onSocketEvent(QStringLiteral("settings:updated"), printConfig);
            m_time.advanceTo(m_time.now + 150);
        }
        m_time.advanceTo(m_time.now + 400);
        QTRY_COMPARE_WITH_TIMEOUT(connSettingsReads(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->loading() && !panel->probing(), 10000);

        sandbox::clearRequests();
        const qint64 first = m_time.now;
        while (m_time.now - first < 1999) {
            panel->onSocketEvent(QStringLiteral("sync:reconnected"), nullptr);
            m_time.advanceTo(m_time.now + 300, false);
        }
        QTRY_COMPARE_WITH_TIMEOUT(connSettingsReads(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->loading() && !panel->probing(), 10000);

        sandbox::clearRequests();
        panel->onSocketEvent(QStringLiteral("sync:reconnected"), nullptr);
        panel->close();
        m_time.advanceTo(m_time.now + 3000);
        panel->onSocketEvent(QStringLiteral("sync:reconnected"), nullptr);
        m_time.advanceTo(m_time.now + 3000);
        QCOMPARE(connSettingsReads(), 0);
    }

    // A reload (a real-time event, the refresh button) brings another device's change of the card
    // terminal but keeps what this manager typed and has not saved.
    void reloadKeepsUnsavedFields()
    {
        auto panel = measuredPanel();
        panel->setCtTerminalName(QStringLiteral("Quầy 3"));
        Json other = storedOps();
        other["payment"]["cardTerminal"]["ip"] = "10.0.0.7";
        other["payment"]["cardTerminal"]["terminalName"] = "Máy cũ";
        Json body = Json::object();
        body["operations_config"] = other;
        body["security_pin"] = "8642";
        runTask(m_api->settings().saveAppSettings(body, RequestKey::make(QStringLiteral("t_"))));

        panel->onSocketEvent(QStringLiteral("sync:reconnected"), nullptr);
        m_time.advanceTo(m_time.now + 400);
        QTRY_COMPARE_WITH_TIMEOUT(panel->ctIp(), QStringLiteral("10.0.0.7"), 10000);
        QCOMPARE(panel->ctTerminalName(), QStringLiteral("Quầy 3"));
        QVERIFY(panel->hasUnsavedWork());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->loading() && !panel->probing(), 10000);
    }

    // The listener is on the application's socket while the panel is open, and off once it is closed;
    // the real-time row follows the socket's own connected flag.
    void listensWhileOpen()
    {
        SocketService socket;
        const int before = socket.listenerCount();
        auto panel = std::make_unique<ConnectionsPanelState>(*m_api, *m_shell, &socket, m_time.clock(), m_time.timers());
        QCOMPARE(socket.listenerCount(), before + 1);
        QCOMPARE(panel->realtimePill().value("text").toString(),
                 socket.connected() ? QStringLiteral("Đang kết nối") : QStringLiteral("Đang kết nối lại…"));
        panel->close();
        QCOMPARE(socket.listenerCount(), before);
        panel.reset();
        QCOMPARE(socket.listenerCount(), before);
    }

    // Another panel saves payment methods and shifts, another device the terminal's address, while
    // this manager changes the mode and port: all of it is on the server after the save.
    void saveKeepsWhatOthersSaved()
    {
        auto panel = measuredPanel();
        Json other = storedOps();
        other["payment"]["methods"][0]["enabled"] = false;
        other["payment"]["staticQrNote"] = "Quét mã";
        other["payment"]["cardTerminal"] = js(R"({"mode": "auto", "provider": "vcb", "terminalName": "", "ip": "10.0.0.9", "port": 25000, "autoPrint": true})");
        other["shift"]["requireOpenShift"] = false;
        Json body = Json::object();
        body["operations_config"] = other;
        body["security_pin"] = "8642";
        runTask(m_api->settings().saveAppSettings(body, RequestKey::make(QStringLiteral("t_"))));

        panel->setCtMode(QStringLiteral("manual"));
        panel->setCtPort(QStringLiteral(" 9100 "));
        panel->setCtTerminalName(QStringLiteral("  Quầy 2 "));
        QVERIFY(panel->hasUnsavedWork());
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        QSignalSpy saved(panel.get(), &ConnectionsPanelState::cardTerminalSaved);
        panel->saveCardTerminal();
        panel->saveCardTerminal(); // a double press asks and posts once
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(saved.first().first().toBool(), true);
        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(sandbox::logged("POST", kConnSettings).size(), 2); // the other panel's and this one

        const Json ops = storedOps();
        QCOMPARE(ops["payment"]["methods"][0]["enabled"], Json(false));
        QCOMPARE(ops["payment"]["staticQrNote"], Json("Quét mã"));
        QCOMPARE(ops["shift"]["requireOpenShift"], Json(false));
        QCOMPARE(ops["payment"]["cardTerminal"],
                 js(R"({"mode": "manual", "provider": "vcb", "terminalName": "Quầy 2", "ip": "10.0.0.9", "port": 9100, "autoPrint": true})"));
        const Json sent = sandbox::bodyOf(sandbox::logged("POST", kConnSettings).last());
        QCOMPARE(sent["security_pin"], Json("8642"));
        QCOMPARE(panel->ctIp(), QStringLiteral("10.0.0.9"));
        QVERIFY(!panel->hasUnsavedWork());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã lưu cấu hình máy POS thẻ"));
    }

    // Both changed the same field since the read: this manager's value is saved, and the message says
    // which field met another person's change.
    void saveOverSameField()
    {
        auto panel = measuredPanel();
        Json other = storedOps();
        other["payment"]["cardTerminal"]["mode"] = "off";
        Json body = Json::object();
        body["operations_config"] = other;
        body["security_pin"] = "8642";
        runTask(m_api->settings().saveAppSettings(body, RequestKey::make(QStringLiteral("t_"))));

        panel->setCtMode(QStringLiteral("manual"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        QSignalSpy saved(panel.get(), &ConnectionsPanelState::cardTerminalSaved);
        panel->saveCardTerminal();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(storedOps()["payment"]["cardTerminal"]["mode"], Json("manual"));
        QCOMPARE(m_shell->messenger().title(),
                 QStringLiteral("Đã lưu cấu hình máy POS thẻ; người khác vừa sửa cùng mục Chế độ hoạt động, đã lưu giá trị của bạn"));
    }

    // A save whose reply is lost says so and keeps the fields. The person then corrects the port and
    // puts the name back: the next press sends the lost save again under its key (it had landed, so it
    // is answered, not done twice), then the correction as it stands; what landed is not taken for
    // another person's change.
    void saveWithLostReplyThenACorrection()
    {
        auto panel = measuredPanel();
        const Json before = storedOps();
        Json drop = Json::object();
        drop["method"] = "POST";
        drop["path"] = sstr(kConnSettings);
        drop["drop_reply"] = true;
        sandbox::script(drop);
        sandbox::clearRequests();
        panel->setCtMode(QStringLiteral("manual"));
        panel->setCtTerminalName(QStringLiteral("Quầy 9"));
        QSignalSpy saved(panel.get(), &ConnectionsPanelState::cardTerminalSaved);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->saveCardTerminal();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 15000);
        QCOMPARE(saved.last().first().toBool(), false);
        QVERIFY(m_shell->messenger().isError());
        QVERIFY(panel->hasUnsavedWork());
        QCOMPARE(storedOps()["payment"]["cardTerminal"]["terminalName"], Json("Quầy 9")); // it did land

        panel->setCtPort(QStringLiteral("26000"));
        panel->setCtTerminalName(QString());
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->saveCardTerminal();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 15000);
        QCOMPARE(saved.last().first().toBool(), true);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã lưu cấu hình máy POS thẻ"));
        const QList<Json> posts = sandbox::logged("POST", kConnSettings);
        QCOMPARE(posts.size(), 3);
        QCOMPARE(posts[1]["headers"]["idempotency-key"], posts[0]["headers"]["idempotency-key"]);
        QCOMPARE(sandbox::bodyOf(posts[1]), sandbox::bodyOf(posts[0]));
        QVERIFY(posts[2]["headers"]["idempotency-key"] != posts[0]["headers"]["idempotency-key"]);
        Json expected = before;
        expected["payment"]["cardTerminal"] =
            js(R"({"mode": "manual", "provider": "Máy POS Vietcombank", "terminalName": "", "ip": "127.0.0.1", "port": 26000, "autoPrint": true})");
        QCOMPARE(storedOps(), expected);
        QVERIFY(!panel->hasUnsavedWork());
    }

    // Port refused before any PIN is asked; a cancelled PIN sends nothing; a wrong PIN keeps the
    // fields and a second press retries.
    void saveRefusals()
    {
        auto panel = measuredPanel();
        sandbox::clearRequests();
        panel->setCtMode(QStringLiteral("off")); // hidden, the port is still saved and still checked
        panel->setCtPort(QStringLiteral("abc"));
        panel->saveCardTerminal();
        QCOMPARE(m_dialogs->asked.size(), 0);
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Cổng (port) phải là số nguyên từ 1 đến 65535"));

        panel->setCtPort(QString());
        m_dialogs->dismiss(ManagerPinDialogState::kKey);
        panel->saveCardTerminal();
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        QTRY_VERIFY(!panel->askingPin());
        QVERIFY(!panel->savingCardTerminal());
        QVERIFY(sandbox::logged("POST", kConnSettings).isEmpty());

        QSignalSpy saved(panel.get(), &ConnectionsPanelState::cardTerminalSaved);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("0000"));
        panel->saveCardTerminal();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(saved.last().first().toBool(), false);
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(panel->ctMode(), QStringLiteral("off"));
        QVERIFY(panel->hasUnsavedWork());
        QCOMPARE(sandbox::logged("POST", kConnSettings).size(), 1);

        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->saveCardTerminal();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 10000);
        QCOMPARE(saved.last().first().toBool(), true);
        QCOMPARE(storedOps()["payment"]["cardTerminal"]["port"], Json(25000));
        QCOMPARE(storedOps()["payment"]["cardTerminal"]["mode"], Json("off"));
    }

    // ---- the printer registry

private:
    // The owner, and the registry seeded with three rows.
    std::unique_ptr<ConnectionsPanelState> registryPanel(const QStringList &rights = {})
    {
        signInAtSandbox(QStringLiteral("admin"), QStringLiteral("1234"));
        Json config = storedPrintConfig();
        config["printers"] = js(kRegistry);
        savePrintConfig(config);
        sandbox::clearRequests();
        auto panel = makePanel();
        AuthProvider *auth = m_scope->auth();
        if (rights.isEmpty())
            panel->setPermissionCheck([auth](const QString &right) { return auth->hasPermission(right); });
        else
            panel->setPermissionCheck([rights](const QString &right) { return rights.contains(right); });
        panel->reload();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(panel->measured() && !panel->probing(), 15000); }();
        return panel;
    }
    int testJobs(const QString &printerId)
    {
        int n = 0;
        for (const Json &job : runTask(m_api->printing().getPrintJobs()))
            n += job.value("type", std::string()) == "test" && qstr(job.value("printer_id", std::string())) == printerId;
        return n;
    }
    Json storedPrintConfig() { return runTask(m_api->settings().getAppSettings())["print_config"]; }
    void savePrintConfig(const Json &config)
    {
        Json body = Json::object();
        body["print_config"] = config;
        body["security_pin"] = "1234";
        runTask(m_api->settings().saveAppSettings(body, RequestKey::make(QStringLiteral("t_"))));
    }
    QStringList storedIds()
    {
        QStringList ids;
        const Json rows = storedPrintConfig()["printers"];
        for (const Json &row : rows)
            ids << qstr(row.value("id", std::string()));
        return ids;
    }
    static QList<int> cardRows(ConnectionsPanelState &panel)
    {
        QList<int> rows;
        for (const QVariantMap &card : panel.printerCards()->rows())
            rows << card.value("row").toInt();
        return rows;
    }

private Q_SLOTS:
    // A user with the kitchen right sees the kitchen rows only, numbered in the whole list; the save
    // sends every row, the hidden one rebuilt as well.
    void printerHiddenRowsKept()
    {
        auto panel = registryPanel({QStringLiteral("printer.kitchen")});
        QCOMPARE(cardRows(*panel), (QList<int>{0, 2}));
        QVERIFY(panel->printerCards()->rows().at(1).value("title").toString().startsWith(QStringLiteral("Máy in #3 (bep2)")));
        QVERIFY(!panel->canManagePrinters());
        // The output list offers only the types this user may see.
        const QVariantList outputs = panel->printerCards()->rows().at(0).value("outputOptions").toList();
        QCOMPARE(outputs.size(), 1);
        QCOMPARE(outputs.first().toMap().value("key").toString(), QStringLiteral("kitchen_ticket"));
        panel->addPrinter(); // only who manages every printer adds rows
        QCOMPARE(panel->printerRows().size(), size_t(3));

        panel->setPrinterText(2, QStringLiteral("location"), QStringLiteral("Bếp lạnh"));
        QVERIFY(panel->printersDirty());
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("1234"));
        QSignalSpy saved(panel.get(), &ConnectionsPanelState::printersSaved);
        panel->savePrinters();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(saved.first().first().toBool(), true);
        const Json rows = storedPrintConfig()["printers"];
        QCOMPARE(storedIds(), (QStringList{"bep", "quay", "bep2"}));
        QCOMPARE(rows[1]["systemName"], Json("XP-80C (USB002)"));
        QCOMPARE(rows[1].contains("note"), false);
        QCOMPARE(rows[2]["location"], Json("Bếp lạnh"));
        QVERIFY(!panel->printersDirty());
    }

    // While this manager edits the registry, the template designer auto-saves a template and another
    // device adds a row: the save keeps both and lays on only this manager's rows. A double press asks
    // and posts once.
    void printerSaveKeepsOthersWork()
    {
        auto panel = registryPanel();
        Json designer = Json::object();
        designer["kind"] = "bill";
        designer["template"] = js(R"({"rows": [{"id": "r1", "text": "Cảm ơn quý khách"}]})");
        runTask(m_api->settings().autoSavePrintTemplate(designer));
        Json other = storedPrintConfig();
        other["printers"].push_back(js(R"({"id": "bar", "connection": "browser", "output": "runner"})"));
        savePrintConfig(other);
        const Json designed = storedPrintConfig()["templates"];
        const Json revision = storedPrintConfig()["revision"];

        panel->removePrinter(0);
        panel->addPrinter();
        QCOMPARE(panel->printerTexts().last().id, QStringLiteral("printer_3"));
        panel->setPrinterText(2, QStringLiteral("id"), QStringLiteral("cup"));
        panel->setPrinterValue(2, QStringLiteral("output"), QStringLiteral("cup_label"));
        panel->setPrinterValue(0, QStringLiteral("paper"), QStringLiteral("K57"));
        sandbox::clearRequests();
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("1234"));
        QSignalSpy saved(panel.get(), &ConnectionsPanelState::printersSaved);
        panel->savePrinters();
        panel->savePrinters();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(saved.first().first().toBool(), true);
        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(sandbox::logged("POST", kConnSettings).size(), 1);
        QCOMPARE(sandbox::bodyOf(sandbox::logged("POST", kConnSettings).first())["security_pin"], Json("1234"));

        const Json stored = storedPrintConfig();
        QCOMPARE(stored["templates"], designed);
        QCOMPARE(stored["revision"], revision);
        QCOMPARE(storedIds(), (QStringList{"quay", "bep2", "cup", "bar"}));
        QCOMPARE(stored["printers"][0]["widthMm"], Json(57));
        QCOMPARE(stored["printers"][2]["output"], Json("cup_label"));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã lưu danh mục in thành công"));
        // The rows are now the server's, the other device's row among them.
        QCOMPARE(panel->printerRows().size(), size_t(4));
        QVERIFY(!panel->printersDirty());
    }

    // Checked before any PIN is asked: an empty id and an id used twice; a cancelled PIN sends nothing;
    // a lost reply keeps the edits and the next press ends with one stored registry.
    void printerSaveRefusals()
    {
        auto panel = registryPanel();
        panel->setPrinterText(1, QStringLiteral("id"), QStringLiteral("  "));
        panel->savePrinters();
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Vui lòng nhập ID cho dòng máy in thứ 2"));
        panel->setPrinterText(1, QStringLiteral("id"), QStringLiteral("bep "));
        panel->savePrinters();
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("ID \"bep\" đã dùng cho dòng máy in khác (dòng thứ 2)"));
        QCOMPARE(m_dialogs->asked.size(), 0);

        panel->setPrinterText(1, QStringLiteral("id"), QStringLiteral("quay2"));
        m_dialogs->dismiss(ManagerPinDialogState::kKey);
        panel->savePrinters();
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        QTRY_VERIFY(!panel->savingPrinters());
        QVERIFY(sandbox::logged("POST", kConnSettings).isEmpty());

        Json drop = Json::object();
        drop["method"] = "POST";
        drop["path"] = sstr(kConnSettings);
        drop["drop_reply"] = true;
        sandbox::script(drop);
        QSignalSpy saved(panel.get(), &ConnectionsPanelState::printersSaved);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("1234"));
        panel->savePrinters();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 15000);
        QCOMPARE(saved.last().first().toBool(), false);
        QVERIFY(panel->printersDirty());
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("1234"));
        panel->savePrinters();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 15000);
        QCOMPARE(saved.last().first().toBool(), true);
        QCOMPARE(storedIds(), (QStringList{"bep", "quay2", "bep2"}));
    }

    // A test print sends the typed id as one path segment, once per press; its success refreshes the
    // statuses and keeps the unsaved edits; an event naming print_config keeps them too.
    void printerTestPrint()
    {
        auto panel = registryPanel();
        panel->setPrinterText(0, QStringLiteral("label"), QStringLiteral("Bếp nóng"));
        sandbox::delayRoute("POST", QStringLiteral("/api/print/printers/bep/test"), 300);
        QSignalSpy tested(panel.get(), &ConnectionsPanelState::printerTested);
        panel->testPrinter(0);
        panel->testPrinter(0);
        QTRY_COMPARE_WITH_TIMEOUT(tested.size(), 1, 10000);
        QCOMPARE(tested.first().first().toBool(), true);
        QCOMPARE(testJobs(QStringLiteral("bep")), 1);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã gửi job in thử"));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->probing(), 10000);
        QCOMPARE(panel->printerTexts().at(0).label, QStringLiteral("Bếp nóng"));

        panel->onSocketEvent(QStringLiteral("settings:updated"), js(R"({"keys": ["print_config"]})"));
        m_time.advanceTo(m_time.now + 400);
        QTRY_VERIFY_WITH_TIMEOUT(connSettingsReads() >= 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->loading() && !panel->probing(), 10000);
        QCOMPARE(panel->printerTexts().at(0).label, QStringLiteral("Bếp nóng"));
        QVERIFY(panel->hasUnsavedWork());

        // A lost reply: the next press repeats the same request, which prints once.
        Json drop = Json::object();
        drop["method"] = "POST";
        drop["path"] = "/api/print/printers/quay/test";
        drop["drop_reply"] = true;
        sandbox::script(drop);
        panel->testPrinter(1);
        QTRY_COMPARE_WITH_TIMEOUT(tested.size(), 2, 15000);
        QCOMPARE(tested.last().first().toBool(), false);
        panel->testPrinter(1);
        QTRY_COMPARE_WITH_TIMEOUT(tested.size(), 3, 15000);
        QCOMPARE(tested.last().first().toBool(), true);
        QCOMPARE(testJobs(QStringLiteral("quay")), 1);

        // A typed id that walks out of the path reaches only the test print route, which refuses it.
        sandbox::clearRequests();
        panel->setPrinterText(2, QStringLiteral("id"), QStringLiteral("../jobs"));
        panel->testPrinter(2);
        QTRY_COMPARE_WITH_TIMEOUT(tested.size(), 4, 10000);
        QCOMPARE(tested.last().first().toBool(), false);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Không tìm thấy máy in ../jobs"));
        QVERIFY(sandbox::requestLines().contains(QStringLiteral("POST /api/print/printers/..%2Fjobs/test")));
    }

    // The refresh button asks before it drops unsaved rows; staying keeps them.
    void printerRefreshAsks()
    {
        auto panel = registryPanel();
        panel->removePrinter(2);
        m_dialogs->answer(ConfirmDialogState::kKey, false);
        sandbox::clearRequests();
        panel->refresh();
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(panel->printerRows().size(), size_t(2));
        QCOMPARE(connSettingsReads(), 0);
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        panel->refresh();
        QTRY_COMPARE_WITH_TIMEOUT(panel->printerRows().size(), size_t(3), 10000);
        QVERIFY(!panel->printersDirty());
    }

    // The sync says how many OS printers the agents report; the arrow's chooser puts the chosen name in
    // the row's OS printer field and changes nothing else.
    void printerDiscovery()
    {
        auto panel = registryPanel();
        panel->syncSystemPrinters();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->syncingPrinters(), 10000);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã đồng bộ 4 máy in từ hệ điều hành"));
        QVERIFY(QString::fromStdString(sandbox::logged("GET", QStringLiteral("/api/settings/system/printers")).last().value("query", std::string())).contains(QStringLiteral("force=1")));

        const Json rowBefore = panel->printerRows()[0];
        m_dialogs->answer(PrinterEditorChooserDialogState::kKey, QStringLiteral("Label ZD220"));
        panel->discoverPrinter(0);
        QTRY_COMPARE_WITH_TIMEOUT(panel->printerTexts().at(0).systemName, QStringLiteral("Label ZD220"), 10000);
        QCOMPARE(m_dialogs->asked.last().state.value("title").toString(), QStringLiteral("Máy in đang kết nối (4)"));
        QCOMPARE(panel->printerRows()[0], rowBefore);

        sandbox::scriptReply("GET", QStringLiteral("/api/settings/system/printers"), js(R"({"printers": []})"));
        panel->discoverPrinter(1);
        QTRY_COMPARE_WITH_TIMEOUT(m_shell->messenger().title(),
                                  QStringLiteral("Không thấy máy in nào đang kết nối. Kiểm tra dây/nguồn máy in và Hardware Agent trên máy đó rồi bấm dò lại."), 10000);
        QCOMPARE(m_dialogs->asked.size(), 1);
    }

    // Two tills edit the registry read at the same time: each save keeps the other's rows. A row the
    // first removed while the second edited it is not said to be kept: the second is told by its id,
    // and the row stays on its screen, unsaved, to be saved again or removed.
    void printerTwoDevices()
    {
        auto first = registryPanel();
        auto second = makePanel();
        AuthProvider *auth = m_scope->auth();
        second->setPermissionCheck([auth](const QString &right) { return auth->hasPermission(right); });
        second->reload();
        QTRY_VERIFY_WITH_TIMEOUT(second->measured() && !second->probing(), 15000);

        first->setPrinterText(0, QStringLiteral("location"), QStringLiteral("Bếp nóng"));
        first->removePrinter(2);
        second->setPrinterValue(1, QStringLiteral("cashDrawer"), true);
        second->setPrinterText(2, QStringLiteral("label"), QStringLiteral("Bếp phụ"));
        second->addPrinter();
        QSignalSpy firstSaved(first.get(), &ConnectionsPanelState::printersSaved);
        QSignalSpy secondSaved(second.get(), &ConnectionsPanelState::printersSaved);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("1234"));
        first->savePrinters();
        QTRY_COMPARE_WITH_TIMEOUT(firstSaved.size(), 1, 10000);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("1234"));
        second->savePrinters();
        QTRY_COMPARE_WITH_TIMEOUT(secondSaved.size(), 1, 10000);
        QCOMPARE(secondSaved.first().first().toBool(), true);

        const Json rows = storedPrintConfig()["printers"];
        QCOMPARE(storedIds(), (QStringList{"bep", "quay", "printer_4"}));
        QCOMPARE(rows[0]["location"], Json("Bếp nóng"));
        QCOMPARE(rows[1]["cashDrawer"], Json(true));
        QVERIFY(m_shell->messenger().isError());
        QVERIFY2(m_shell->messenger().title().contains(QStringLiteral("Máy in \"bep2\" vừa bị xóa trên máy khác")),
                 qPrintable(m_shell->messenger().title()));
        QVERIFY(second->printersDirty());
        QCOMPARE(second->printerTexts().last().id, QStringLiteral("bep2"));
        QCOMPARE(second->printerTexts().last().label, QStringLiteral("Bếp phụ"));

        // Saved again, the row is back with the edit.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("1234"));
        second->savePrinters();
        QTRY_COMPARE_WITH_TIMEOUT(secondSaved.size(), 2, 10000);
        QCOMPARE(storedIds(), (QStringList{"bep", "quay", "printer_4", "bep2"}));
        QCOMPARE(storedPrintConfig()["printers"][3]["label"], Json("Bếp phụ"));
        QVERIFY(!second->printersDirty());
    }

    // The primary device list: none first, the branch's agents with this device starred, and a stored
    // id no agent reports offered as offline.
    void printerDeviceOptions()
    {
        const QString before = SystemLog::deviceId;
        SystemLog::deviceId = QStringLiteral("dev-sala-bar");
        auto panel = registryPanel();
        panel->setPrinterValue(0, QStringLiteral("primaryDeviceId"), QStringLiteral("dev-gone"));
        QStringList labels;
        for (const QVariant &option : panel->printerCards()->rows().at(0).value("deviceOptions").toList())
            labels << option.toMap().value("label").toString();
        SystemLog::deviceId = before;
        QCOMPARE(labels, (QStringList{"— Không chỉ định —", "POS quầy thu ngân", "POS quầy bar  ★ máy này",
                                      "dev-gone (đang offline)"}));
        QCOMPARE(panel->printerCards()->rows().at(0).value("primaryDevice").toString(), QStringLiteral("dev-gone"));
    }
};

QTEST_MAIN(TestConnectionsPanelState)
#include "tst_connections_panel_state.moc"
