// ctest-label: integration
// The database tab against the sandbox: the status and this client's facts, a status with odd or
// missing fields, the first load's failure and retry, the silent refresh (skipped while a command
// runs, its failures ignored), the integrity check's verdicts, and the reset behind an administrator's
// PIN: cancelled, refused, pressed twice, done (and its PIN in no log), and one whose reply was lost
// settled by the next press (after the tab was left and opened again) rather than cleared twice.
#include "database_screen_state.h"
#include "database_tab_state.h"
#include "l10n.h"
#include "services/api/database_api.h"
#include "support/sandbox_sign_in.h"
#include "utils/settings_value_utils.h"
#include "utils/json_read.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Gives the first row with that label. Without a match the map is empty, so a value read from it
// is an empty string, and isEmpty() on the result tells that the row is not there.
QVariantMap dbRow(const QVariantList &rows, const QString &label)
{
    for (const QVariant &r : rows) {
        if (r.toMap().value(QStringLiteral("label")).toString() == label)
            return r.toMap();
    }
    return {};
}

} // namespace

class TestDatabaseTabState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<DatabaseTabState> m_tab;
    // Filled by the toast route set in init(): the text and whether it was an error, in the order
    // they came.
    QList<QPair<QString, bool>> m_toasts;

    // Replaces m_tab with a new tab and returns once its first load has ended, well or badly. The
    // reference is valid until the next openTab() or cleanup(), so a test must not keep one across
    // a second call.
    DatabaseTabState &openTab(const QString &deviceId = QStringLiteral("dev_k3x9q2m7"))
    {
        m_tab.reset();
        DatabaseAppFacts facts{.version = QStringLiteral("2026.09.14.01"), .buildNumber = 196,
                               .serverUrl = sandbox::baseUrl(), .productionUrl = QStringLiteral("https://api.tillora.vn"),
                               .deviceId = deviceId};
        m_tab = std::make_unique<DatabaseTabState>(m_api->database(), *m_shell, facts);
        // The spy is connected before start(), so a load that ends quickly is still counted.
        QSignalSpy done(m_tab.get(), &DatabaseTabState::loadFinished);
        m_tab->start();
        // The lambda is there because QVERIFY returns without a value. A timeout marks the test as
        // failed, yet the tab is still returned.
        [&] { QVERIFY(done.wait(20000)); }();
        return *m_tab;
    }
    // Runs a step that should cause one status load and waits for its end. The spy counts only
    // signals from this step on, so earlier loads don't matter.
    void settle(const std::function<void()> &step)
    {
        QSignalSpy done(m_tab.get(), &DatabaseTabState::loadFinished);
        step();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    }
    // The same wait for a command. It serves cancelled and refused commands too, as these also end
    // with commandFinished.
    void commanded(const std::function<void()> &step)
    {
        QSignalSpy done(m_tab.get(), &DatabaseTabState::commandFinished);
        step();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 15000);
    }
    // Counts the status requests in the sandbox's log. Tests compare it with a number taken
    // earlier, so that the read made by openTab() does not disturb them.
    static int statusReads() { return int(sandbox::logged("GET", QStringLiteral("/api/database/status")).size()); }

private slots:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        L10n::setLocale(QStringLiteral("vi"));
        sandbox::reset();
        signInAtSandbox(QStringLiteral("admin"), QStringLiteral("1234"));
        m_toasts.clear();
        // Set after the sign-in, for the shell this test uses; toasts land in m_toasts instead of
        // on a screen.
        m_shell->messenger().setToastRoute([this](const QString &text, bool isError) { m_toasts.append({text, isError}); });
    }
    void cleanup()
    {
        // The tab was built on m_api and m_shell, so it goes before the sign-in is released.
        m_tab.reset();
        releaseSignIn();
    }

    void showsTheServersStatusAndThisClient()
    {
        DatabaseTabState &tab = openTab();
        QCOMPARE(tab.bodyView(), QStringLiteral("content"));
        const QVariantList app = tab.appRows();
        QCOMPARE(dbRow(app, QStringLiteral("Ứng dụng")).value(QStringLiteral("value")).toString(), QStringLiteral("Tillora POS"));
        QCOMPARE(dbRow(app, QStringLiteral("Phiên bản")).value(QStringLiteral("value")).toString(),
                 QStringLiteral("2026.09.14.01 (build 196)"));
        QCOMPARE(dbRow(app, QStringLiteral("Máy chủ")).value(QStringLiteral("value")).toString(),
                 QStringLiteral("Tùy chỉnh · 127.0.0.1"));
        // Only the last six characters stay readable: dev_k3x9q2m7 becomes four dots and x9q2m7.
        QCOMPARE(dbRow(app, QStringLiteral("Thiết bị")).value(QStringLiteral("value")).toString(), QStringLiteral("••••x9q2m7"));

        const QVariantList kpis = tab.kpis();
        QCOMPARE(kpis.size(), 3);
        QVERIFY(kpis[0].toMap().value(QStringLiteral("value")).toString().endsWith(QStringLiteral(" KB")));
        // Compared with the number of chips rather than a fixed figure, so the test does not
        // depend on how many configuration tables the sandbox has.
        QCOMPARE(kpis[1].toMap().value(QStringLiteral("value")).toString(), QString::number(tab.configChips().size()));
        // Live figures of a healthy sandbox: numbers with their tones, and the reading's time.
        const QVariantList health = tab.healthCards();
        QCOMPARE(health.size(), 4);
        QVERIFY(health[1].toMap().value(QStringLiteral("value")).toString().endsWith(QStringLiteral(" MB")));
        QCOMPARE(health[2].toMap().value(QStringLiteral("tone")).toString(), QStringLiteral("green"));
        QVERIFY(tab.checkedAtText().startsWith(QStringLiteral("Kiểm tra lúc ")));
        QCOMPARE(dbRow(tab.engineLines(), QStringLiteral("Loại database")).value(QStringLiteral("value")).toString(), QStringLiteral("SQLite"));
        QVERIFY(dbRow(tab.statsLines(), QStringLiteral("Bảng cấu hình")).value(QStringLiteral("value")).toString().endsWith(QStringLiteral(" bảng")));
        QCOMPARE(dbRow(tab.statsLines(), QStringLiteral("Nhật ký hoạt động")).value(QStringLiteral("tone")).toString(), QStringLiteral("accent"));
    }

    void aDeviceIdOfSixIsShownWholeAndNoneHidesTheRow()
    {
        // Six characters is the limit of the masking: the visible tail would be the whole id, so
        // no dots are put before it.
        QCOMPARE(dbRow(openTab(QStringLiteral("abc123")).appRows(), QStringLiteral("Thiết bị")).value(QStringLiteral("value")).toString(),
                 QStringLiteral("abc123"));
        QVERIFY(dbRow(openTab(QString()).appRows(), QStringLiteral("Thiết bị")).isEmpty());
    }

    void oddAndMissingFieldsShowAsNothing()
    {
        // Scripted before openTab(), because the tab's first load is the request that must receive
        // it. The size is a number sent as text, and configCounts is a list where an object is
        // expected.
        sandbox::scriptReply("GET", QStringLiteral("/api/database/status"), Json::parse(R"({
            "dbType": "SQLite", "size": "2500000000", "configCounts": [1, 2],
            "transactionCounts": {"invoices": "12", "shifts": 3.4, "audit_log": null, "orders": "nhiều"}})"));
        DatabaseTabState &tab = openTab();
        // The size is read from its text and divided by powers of 1000, not 1024: 2500000000 gives
        // 2.50 GB.
        QCOMPARE(tab.kpis()[0].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("2.50 GB"));
        // The list of two numbers is not taken for two tables: a configCounts of the wrong shape
        // counts as none.
        QCOMPARE(tab.kpis()[1].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("0"));
        // No live figures: dashes in grey, the memory card in the neutral colour, and no time.
        const QStringList tones = {QStringLiteral("grey"), QStringLiteral("dark"), QStringLiteral("grey"), QStringLiteral("grey")};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(tab.healthCards()[i].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("-"));
            QCOMPARE(tab.healthCards()[i].toMap().value(QStringLiteral("tone")).toString(), tones[i]);
        }
        QCOMPARE(tab.checkedAtText(), QString());
        const QVariantList stats = tab.statsLines();
        QCOMPARE(dbRow(stats, QStringLiteral("Bảng cấu hình")).value(QStringLiteral("value")).toString(), QStringLiteral("0 bảng"));
        // The sum takes 12 from the text, 3 from 3.4, and nothing from null or from a word: 12 + 3
        // + 0 + 0 = 15.
        QCOMPARE(dbRow(stats, QStringLiteral("Dòng giao dịch")).value(QStringLiteral("value")).toString(), QStringLiteral("15 hàng"));
        QCOMPARE(dbRow(stats, QStringLiteral("Tổng số hóa đơn")).value(QStringLiteral("value")).toString(), QStringLiteral("12"));
        QCOMPARE(dbRow(stats, QStringLiteral("Tổng số ca làm")).value(QStringLiteral("value")).toString(), QStringLiteral("3"));
        QCOMPARE(dbRow(stats, QStringLiteral("Nhật ký hoạt động")).value(QStringLiteral("value")).toString(), QStringLiteral("0"));
        QCOMPARE(dbRow(tab.engineLines(), QStringLiteral("SQLite Version")).value(QStringLiteral("value")).toString(), QString());
        QVERIFY(tab.configChips().isEmpty());
        // A text count shows as it is, others by their JSON form.
        const QVariantList chips = tab.transactionChips();
        // The chips keep the order of the reply: invoices, shifts, audit_log, orders. Sorted by
        // name, audit_log would come first and the indexes below would be wrong.
        QCOMPARE(chips.size(), 4);
        QCOMPARE(chips[0].toMap().value(QStringLiteral("count")).toString(), QStringLiteral("12"));
        QCOMPARE(chips[2].toMap().value(QStringLiteral("count")).toString(), QStringLiteral("null"));
        QCOMPARE(chips[3].toMap().value(QStringLiteral("count")).toString(), QStringLiteral("nhiều"));
    }

    void aFailedFirstLoadItsRetryAndLaterFailures()
    {
        // The scripted failure answers one request only, so the first load fails and the retry
        // below gets the sandbox's own status.
        sandbox::scriptReply("GET", QStringLiteral("/api/database/status"), Json{{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        DatabaseTabState &tab = openTab();
        QCOMPARE(tab.bodyView(), QStringLiteral("error"));
        // The server's own error text is put in brackets after the tab's message.
        QCOMPARE(tab.errorMessage(), QStringLiteral("Không tải được trạng thái CSDL (Máy chủ đang bảo trì)"));
        // The retry shows the spinner again until its reply.
        QSignalSpy done(&tab, &DatabaseTabState::loadFinished);
        tab.reload();
        // Checked before the event loop runs again: reload() must switch to the spinner at once,
        // not when the reply comes.
        QCOMPARE(tab.bodyView(), QStringLiteral("loading"));
        QVERIFY(done.wait(10000));
        QCOMPARE(tab.bodyView(), QStringLiteral("content"));
        const Json shown = tab.serverStatus();
        // Once shown, neither a visible nor a silent failure takes the status away.
        sandbox::scriptReply("GET", QStringLiteral("/api/database/status"), Json{{"error", "Mất kết nối"}}, 0, 503);
        // A failure is scripted anew for each read, since the previous one is used up. This one
        // meets the visible reload, the next one the silent tick.
        settle([&] { tab.reload(); });
        QCOMPARE(tab.bodyView(), QStringLiteral("content"));
        sandbox::scriptReply("GET", QStringLiteral("/api/database/status"), Json{{"error", "Mất kết nối"}}, 0, 503);
        settle([&] { tab.tick(); });
        QCOMPARE(tab.bodyView(), QStringLiteral("content"));
        // The status from the last good load is still held, not just the content view with empty
        // data behind it.
        QCOMPARE(at(tab.serverStatus(), "dbType"), at(shown, "dbType"));
        QVERIFY(m_toasts.isEmpty());
    }

    void theSilentRefreshWaitsForCommands()
    {
        DatabaseTabState &tab = openTab();
        // Taken after the first load, so that only reads made by the ticks are counted from here.
        const int before = statusReads();
        settle([&] { tab.tick(); });
        QCOMPARE(statusReads(), before + 1);
        // While the integrity check runs, ticks do nothing.
        sandbox::delayRoute("POST", QStringLiteral("/api/database/integrity-check"), 400);
        // The 400 ms delay set above keeps the check under way while the tick and the second press
        // are made; without it they could come after its end and prove nothing.
        QSignalSpy ended(&tab, &DatabaseTabState::commandFinished);
        tab.checkIntegrity();
        QVERIFY(tab.busy());
        tab.tick();
        tab.checkIntegrity(); // a second press while busy
        QVERIFY(ended.wait(10000));
        // Still only the first tick's read: the tick during the check was dropped, not put off
        // until the command ended.
        QCOMPARE(statusReads(), before + 1);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/database/integrity-check")).size(), 1);
        QVERIFY(!tab.busy());
    }

    // Either ok being true or a result of "ok" is enough for a sound database. Reported problems
    // are a normal answer and give a plain toast; only the refused request gives an error toast.
    void theIntegrityChecksVerdicts_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("isError");
        QTest::newRow("ok") << QByteArray(R"({"ok":true,"result":"ok"})") << 200 << "CSDL toàn vẹn" << false;
        QTest::newRow("result ok alone") << QByteArray(R"({"ok":false,"result":"ok"})") << 200 << "CSDL toàn vẹn" << false;
        QTest::newRow("problems") << QByteArray(R"({"ok":false,"result":"row 3 missing"})") << 200 << "Kết quả: row 3 missing" << false;
        // With neither field the result text is empty, so the toast ends after the colon.
        QTest::newRow("neither") << QByteArray("{}") << 200 << "Kết quả: " << false;
        QTest::newRow("refused") << QByteArray(R"({"error":"Không đủ quyền"})") << 403 << "Không đủ quyền" << true;
    }
    void theIntegrityChecksVerdicts()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(bool, isError);
        DatabaseTabState &tab = openTab();
        sandbox::scriptReply("POST", QStringLiteral("/api/database/integrity-check"), Json::parse(reply.toStdString()), 0, status);
        commanded([&] { tab.checkIntegrity(); });
        // One toast for each check, so a verdict is never announced twice or joined by a second
        // message.
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(m_toasts[0].first, toast);
        QCOMPARE(m_toasts[0].second, isError);
        QVERIFY(!tab.busy());
    }

    void theResetNeedsTheAdministratorsPin()
    {
        DatabaseTabState &tab = openTab();
        // Reads the log afresh at each call. The counts below add up over the whole test: 0 after
        // the cancel, 1 after the refusal, 2 after the reset.
        const auto resets = [] { return sandbox::logged("POST", QStringLiteral("/api/database/reset-transactions")); };

        // Cancelled: nothing is sent and both buttons stay on.
        m_dialogs->dismiss(ManagerPinDialogState::kKey);
        commanded([&] { tab.resetTransactions(); });
        QVERIFY(resets().isEmpty());
        QVERIFY(!tab.busy());
        QCOMPARE(m_dialogs->asked.last().state.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Xóa toàn bộ dữ liệu giao dịch như đơn, thanh toán, ca và phiếu. Giữ lại cấu hình. Cần PIN Admin."));

        // A manager's PIN is refused by the server: an error toast, the status stays.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        commanded([&] { tab.resetTransactions(); });
        // The request did go out: the tab does not judge the PIN itself but leaves that to the
        // server.
        QCOMPARE(resets().size(), 1);
        QCOMPARE(m_toasts.last(), qMakePair(QStringLiteral("PIN Admin không đúng"), true));

        // Pressed twice: one prompt, one reset, then the status is read again.
        m_toasts.clear();
        const int reads = statusReads();
        const int asked = int(m_dialogs->asked.size());
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("9012"));
        // Both presses fall in one step with no event loop between them, so the second comes while
        // the first is still unfinished. It must be ignored entirely: no prompt, no request and no
        // commandFinished of its own.
        commanded([&] {
            tab.resetTransactions();
            tab.resetTransactions();
        });
        QCOMPARE(int(m_dialogs->asked.size()), asked + 1);
        QCOMPARE(resets().size(), 2);
        QCOMPARE(sandbox::bodyOf(resets().last()), Json({{"pin", "9012"}}));
        QCOMPARE(m_toasts, (QList<QPair<QString, bool>>{{QStringLiteral("Đã reset dữ liệu giao dịch"), false}}));
        QCOMPARE(statusReads(), reads + 1);
        // The count comes from the tab's status, not from the server directly, so it also shows
        // that the read after the reset replaced the old figures.
        QCOMPARE(jsonValueText(at(at(tab.serverStatus(), "transactionCounts"), "shifts")), QStringLiteral("0"));

        // The PINs went in the bodies only: the black box holds neither.
        QDirIterator files(m_dir.filePath(QStringLiteral("bb")), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray content = f.readAll();
            QVERIFY2(!content.contains("9012") && !content.contains("8642"), qPrintable(f.fileName()));
        }
    }

    // The reset's reply is lost: the toast says so and the status is read back. The tab is left and
    // opened again, and the reset pressed once more with another administrator's PIN: the module kept
    // the key, so the earlier request goes again (answered as it was) and nothing more is cleared; the
    // shift opened in between stays.
    void aLostResetIsSettledNotDoneAgain()
    {
        // The whole module is used here instead of m_tab, since what is tested must outlive the
        // tab: the key of the unsettled reset stays with the screen while its tabs come and go.
        DatabaseScreenState screen(*m_api, *m_shell, nullptr, DatabaseAppFacts{});
        const auto resets = [] { return sandbox::logged("POST", QStringLiteral("/api/database/reset-transactions")); };
        // Stands in for commanded(), which watches m_tab. It asks the screen for its tab at each
        // press, because chooseTab() replaces the tab and a pointer kept from before would dangle.
        const auto pressReset = [&] {
            QSignalSpy done(screen.databaseTab(), &DatabaseTabState::commandFinished);
            screen.databaseTab()->resetTransactions();
            QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 15000);
        };
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("9012"));
        // The request reaches the server but its reply is dropped, so the client cannot know
        // whether the data was cleared.
        sandbox::script(Json{{"method", "POST"}, {"path", "/api/database/reset-transactions"}, {"drop_reply", true}});
        const int reads = statusReads();
        pressReset();
        QCOMPARE(m_toasts.last().second, true);
        QVERIFY(m_toasts.last().first.startsWith(QStringLiteral("Chưa rõ dữ liệu giao dịch đã được reset")));
        // Even with the outcome unknown the status is read once more, and this has happened by the
        // time the command ends.
        QCOMPARE(statusReads(), reads + 1);

        // This shift is the marker: opened after the first reset, it would vanish if the next
        // press cleared the data again. Its opening cash agrees with its count: 2 × 500000 =
        // 1000000.
        runTask(m_api->postJson(QStringLiteral("/api/shifts/open"),
                                Json::parse(R"({"shift_key":"morning","counts":{"500000":2},"opening_cash":1000000,"cash_manual":true})")));
        // Going to another tab and back destroys the database tab's state and makes a new one, so
        // nothing the old tab held can help the next press.
        screen.chooseTab(2);
        screen.chooseTab(0);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("1234"));
        pressReset();
        QCOMPARE(m_toasts.last(), qMakePair(QStringLiteral("Lần reset trước đã được máy chủ thực hiện; không reset thêm lần nữa."), false));
        const QList<Json> sent = resets();
        QCOMPARE(sent.size(), 2);
        // The second request carries 9012 although 1234 was entered: the earlier request is
        // repeated with its own body, not built again from the new PIN.
        QCOMPARE(sandbox::bodyOf(sent[1]), Json({{"pin", "9012"}}));
        // The same idempotency key in both requests is what lets the server recognise the repeat
        // and answer it without clearing anything.
        QCOMPARE(textOf(at(sent[0], "headers"), "idempotency-key"), textOf(at(sent[1], "headers"), "idempotency-key"));
        const Json status = runTask(m_api->database().getDatabaseStatus());
        // Read from the server itself, past the tab: exactly the shift opened in between is there.
        QCOMPARE(asInt(at(at(status, "transactionCounts"), "shifts")), 1);
    }

    void theScreenKeepsOnlyTheChosenTab()
    {
        DatabaseScreenState screen(*m_api, *m_shell, nullptr, DatabaseAppFacts{});
        QVERIFY(screen.databaseTab());
        // A QPointer turns null when its object is destroyed, which makes the end of the old tab
        // visible without touching freed memory.
        QPointer<DatabaseTabState> first = screen.databaseTab();
        screen.chooseTab(2);
        QVERIFY(screen.documents());
        QCOMPARE(screen.tabTitle(), QStringLiteral("Tài liệu"));
        // Polled rather than checked at once, so that a deletion left to the event loop also
        // passes.
        QTRY_VERIFY(first.isNull());
        screen.chooseTab(0);
        QVERIFY(screen.databaseTab() && screen.databaseTab() != first.data());
        // Without the activity log's factory, its tab has no state.
        screen.chooseTab(1);
        QCOMPARE(screen.activityTab(), nullptr);
        QCOMPARE(screen.navItems()[1].toMap().value(QStringLiteral("selected")).toBool(), true);
        // An index past the last tab is ignored, and the activity tab chosen before stays
        // selected.
        screen.chooseTab(3);
        QCOMPARE(screen.tabIndex(), 1);
    }
};

QTEST_MAIN(TestDatabaseTabState)
#include "tst_database_tab_state.moc"
