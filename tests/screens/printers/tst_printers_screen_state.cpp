// ctest-label: integration
// The printers screen's state against the sandbox: printers and jobs read together, a jobs time-out
// on the first load, a failed refresh that keeps the lists and says why, the newest load winning; the
// job filter and search on the loaded list; test print, reprint (then both lists again) and the cash
// drawer with their messages, refusals, double presses and a lost reply; and a bill paid at the till
// showing in the jobs with its state.
#include "api_client.h"
#include "l10n.h"
#include "printers_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api/pos_api.h"
#include "services/api/printing_api.h"
#include "services/api_service.h"
#include "services/save_guard.h"
#include "support/quick_retries.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "utils/json_read.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Every toast shown, with whether it was an error.
class PrintersToasts : public QObject
{
public:
    explicit PrintersToasts(AppMessenger &messenger) : m_messenger(messenger)
    {
        connect(&messenger, &AppMessenger::serialChanged, this, [this] {
            texts << m_messenger.title();
            errors << m_messenger.isError();
        });
    }
    QStringList texts;
    QList<bool> errors;

private:
    AppMessenger &m_messenger;
};

Json printersFixture(std::initializer_list<const char *> ids)
{
    Json out = Json::array();
    for (const char *id : ids)
        out.push_back({{"id", id}, {"name", std::string("Máy ") + id}, {"connection", "lan"}, {"online", true}});
    return out;
}

} // namespace

class TestPrintersScreenState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<PrintersScreenState> m_screen;
    std::unique_ptr<PrintersToasts> m_toasts;

    PrintersScreenState &openPrinters(bool waitLoaded = true)
    {
        m_toasts.reset();
        m_screen.reset();
        m_screen = std::make_unique<PrintersScreenState>(*m_api, *m_shell);
        m_toasts = std::make_unique<PrintersToasts>(m_shell->messenger());
        if (waitLoaded) {
            QSignalSpy done(m_screen.get(), &PrintersScreenState::loadFinished);
            m_screen->start();
            [&] { QVERIFY(done.wait(20000)); }();
        }
        return *m_screen;
    }
    // Runs `step` and waits for `loads` loads to end.
    void settlePrinters(PrintersScreenState &screen, const std::function<void()> &step, int loads = 1)
    {
        QSignalSpy done(&screen, &PrintersScreenState::loadFinished);
        step();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), loads, 10000);
    }
    // Runs `step` (a press) and waits for the action to end, and for the load it starts when `reloads`.
    void pressAndWait(PrintersScreenState &screen, const std::function<void()> &step, bool reloads)
    {
        QSignalSpy acted(&screen, &PrintersScreenState::actionFinished);
        QSignalSpy loaded(&screen, &PrintersScreenState::loadFinished);
        step();
        QTRY_COMPARE_WITH_TIMEOUT(acted.count(), 1, 10000);
        if (reloads)
            QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
    }
    static QStringList printerIds(PrintersScreenState &screen)
    {
        QStringList ids;
        for (const PrinterRow &row : screen.printers()->rows())
            ids << row.printerId;
        return ids;
    }
    static QStringList jobIds(PrintersScreenState &screen)
    {
        QStringList ids;
        for (const PrintJobRow &row : screen.jobs()->rows())
            ids << row.jobId;
        return ids;
    }
    // A bill at the table sent to the kitchen; its id.
    QString sendPho(const char *tableId)
    {
        Json item = {{"menu_item_id", "m-pho-bo"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}};
        Json body = {{"table_id", tableId}, {"source", "cashier"}, {"items", Json::array({item})}};
        const Json order = runTask(m_api->pos().createOrUpdateOrder(body));
        const QString id = textOf(order, "id");
        runTask(m_api->pos().confirmOrderItems(id));
        return id;
    }
    static int logCount(const char *method, const QString &path) { return int(sandbox::logged(method, path).size()); }
    static void printerPace(const Json &config) { sandbox::request("POST", QStringLiteral("/__sandbox/print/config"), config); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }

    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        m_toasts.reset();
        m_screen.reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        // The jobs stay as the test puts them.
        printerPace({{"auto", false}});
        sandbox::clearRequests();
    }

    void cleanup()
    {
        m_toasts.reset();
        m_screen.reset();
    }

    void cleanupTestCase()
    {
        m_screen.reset();
        releaseSignIn();
    }

    // ---- Loading

    // Both lists in one load, at once (the live printers in the UI's language), shown as cards.
    void loadsPrintersAndJobsTogether()
    {
        sendPho("t-a1");
        sandbox::request("POST", QStringLiteral("/__sandbox/print/printer-state"),
                         {{"printer_id", "pr-sala-bar"}, {"status", "paper_low"}});
        PrintersScreenState &screen = openPrinters(false);
        QCOMPARE(screen.bodyView(), QStringLiteral("loading"));
        settlePrinters(screen, [&] {
            screen.start();
            QCOMPARE(screen.status(), LoadStatus::Loading);
        });
        QCOMPARE(screen.status(), LoadStatus::Ready);
        QCOMPARE(screen.bodyView(), QStringLiteral("list"));
        QCOMPARE(screen.errorText(), QString());
        QCOMPARE(screen.printersTitle(), QStringLiteral("Thiết bị máy in (3)"));
        QCOMPARE(printerIds(screen), (QStringList{"pr-sala-quay", "pr-sala-bep", "pr-sala-bar"}));
        const QList<PrinterRow> &cards = screen.printers()->rows();
        QCOMPARE(cards[0], (PrinterRow{"pr-sala-quay", "Hóa đơn quầy", "BILL", "192.168.1.51:9100", "ok", "Sẵn sàng", true}));
        QCOMPARE(cards[1].title, QStringLiteral("Máy in bếp nóng"));
        QCOMPARE(cards[1].tag, QStringLiteral("BẾP"));
        QCOMPARE(cards[2], (PrinterRow{"pr-sala-bar", "Quầy bar", "BAR", "XP-58 (USB001) · POS quầy bar", "warn",
                                       "Sắp hết giấy", false}));
        QCOMPARE(screen.jobs()->rows().size(), 1);
        QCOMPARE(screen.jobs()->rows()[0].title, QStringLiteral("Phiếu bếp"));
        QCOMPARE(screen.jobs()->rows()[0].statusLabel, QStringLiteral("Chờ in"));
        QVERIFY(screen.jobs()->rows()[0].subtitle.startsWith(QStringLiteral("Máy in bếp nóng · ")));

        const QList<Json> printers = sandbox::logged("GET", QStringLiteral("/api/print/printers"));
        QCOMPARE(printers.size(), 1);
        QCOMPARE(qstr(printers[0]["url"].get<std::string>()), QStringLiteral("/api/print/printers?live=1&lang=vi"));
        QCOMPARE(logCount("GET", QStringLiteral("/api/print/jobs")), 1);
    }

    // The jobs' read times out on the first load: the error view names it, although the printers came.
    void aJobsTimeOutOnTheFirstLoadShowsTheError()
    {
        // The reads' 3 s time-out runs 0.7 s here (the messages still say 3 s): the jobs come past it, and
        // again for each of the client's two retries of a read, which follow at once.
        ApiHooks::deadline = [](std::chrono::milliseconds timeout) {
            return timeout == std::chrono::seconds(3) ? std::chrono::milliseconds(700) : timeout;
        };
        auto restoreDeadline = qScopeGuard([] { ApiHooks::deadline = nullptr; });
        std::optional<QuickRetries> quick(std::in_place);
        sandbox::script({{"method", "GET"}, {"path", "/api/print/jobs"}, {"delay_ms", 1500}, {"times", 3}});
        PrintersScreenState &screen = openPrinters();
        ApiHooks::deadline = nullptr;
        quick.reset();
        QCOMPARE(screen.status(), LoadStatus::Failed);
        QCOMPARE(screen.bodyView(), QStringLiteral("error"));
        QVERIFY2(screen.errorMessage().startsWith(QStringLiteral("Không tải được máy in (")), qPrintable(screen.errorMessage()));
        QVERIFY(screen.errorText().size() > 0);
        QVERIFY(!screen.errorText().contains(QStringLiteral("Exception: ")));
        QCOMPARE(screen.printerCount(), 0);

        // "Thử lại": the spinner again, then the lists.
        settlePrinters(screen, [&] {
            screen.reload();
            QCOMPARE(screen.bodyView(), QStringLiteral("loading"));
        });
        QCOMPARE(screen.bodyView(), QStringLiteral("list"));
        QCOMPARE(screen.printerCount(), 3);
        QCOMPARE(screen.errorMessage(), QString());
    }

    // A failed refresh with printers shown keeps both lists and says so; the next success clears it.
    void aFailedRefreshKeepsTheListsAndSaysWhy()
    {
        sendPho("t-a1");
        PrintersScreenState &screen = openPrinters();
        const QStringList jobs = jobIds(screen);
        QCOMPARE(jobs.size(), 1);
        sendPho("t-a2");
        sandbox::scriptReply("GET", QStringLiteral("/api/print/jobs"), {{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        QSignalSpy bodies(&screen, &PrintersScreenState::bodyViewChanged);
        settlePrinters(screen, [&] { screen.reload(); });
        QCOMPARE(screen.status(), LoadStatus::Failed);
        QCOMPARE(screen.bodyView(), QStringLiteral("list"));
        QCOMPARE(bodies.count(), 0); // never the spinner once lists are shown
        QCOMPARE(screen.errorMessage(), QStringLiteral("Không tải được máy in (Máy chủ đang bảo trì)"));
        QCOMPARE(printerIds(screen).size(), 3);
        QCOMPARE(jobIds(screen), jobs); // neither list changed, not even the printers that came

        settlePrinters(screen, [&] { screen.reload(); });
        QCOMPARE(screen.errorMessage(), QString());
        QCOMPARE(jobIds(screen).size(), 2);
    }

    // A slow load finishing after a newer one does not overwrite what the newer one brought.
    void theNewestLoadWins()
    {
        PrintersScreenState &screen = openPrinters();
        sandbox::scriptReply("GET", QStringLiteral("/api/print/printers"), printersFixture({"stale"}), 1500);
        sandbox::scriptReply("GET", QStringLiteral("/api/print/printers"), printersFixture({"fresh-1", "fresh-2"}));
        settlePrinters(screen, [&] {
            screen.reload();
            screen.reload();
        }, 2);
        QCOMPARE(printerIds(screen), (QStringList{"fresh-1", "fresh-2"}));
        QCOMPARE(logCount("GET", QStringLiteral("/api/print/printers")), 3);
    }

    // Records of odd shape: non-maps dropped, missing values as empty text.
    void oddRecords()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/print/printers"),
                             Json::array({42, "x", Json{{"id", 7}, {"label", nullptr}, {"name", "Máy bảy"}, {"state", "paused"}}}));
        sandbox::scriptReply("GET", QStringLiteral("/api/print/jobs"),
                             Json{{"jobs", Json::array({Json{{"id", "j1"}, {"type", "mystery"}, {"status", "stuck"},
                                                             {"printer_id", 7}},
                                                        Json{{"id", "j2"}, {"printer_id", ""}}, nullptr})}});
        PrintersScreenState &screen = openPrinters();
        QCOMPARE(screen.printers()->rows().size(), 1);
        QCOMPARE(screen.printers()->rows()[0], (PrinterRow{"7", "Máy bảy", "BẾP", "Trình duyệt", "error", "Không sẵn sàng", false}));
        QCOMPARE(screen.jobs()->rows(), (QList<PrintJobRow>{{"j1", "Mystery", "Máy bảy", "stuck", "amber"},
                                                            {"j2", "", "-", "", "amber"}}));
    }

    // ---- The job list

    void filterAndFoldedSearch()
    {
        sendPho("t-a1");
        sendPho("t-a2");
        runTask(m_api->printing().testPrinter(QStringLiteral("pr-sala-quay"), RequestKey::make(QStringLiteral("tp_"))));
        const Json jobs = runTask(m_api->printing().getPrintJobs());
        const QString failedKitchen = textOf(jobs[1], "id");
        sandbox::request("POST", QStringLiteral("/__sandbox/print/advance"),
                         {{"job_id", sstr(failedKitchen)}, {"outcome", "failed"}});
        PrintersScreenState &screen = openPrinters();
        QCOMPARE(jobIds(screen).size(), 3);

        QSignalSpy filterChanged(&screen, &PrintersScreenState::statusFilterChanged);
        screen.chooseStatusFilter(4); // "Lỗi"
        QCOMPARE(screen.statusFilter(), QStringLiteral("failed"));
        QCOMPARE(screen.statusFilterIndex(), 4);
        QCOMPARE(jobIds(screen), QStringList{failedKitchen});
        screen.chooseStatusFilter(99);
        QCOMPARE(filterChanged.count(), 1);

        screen.chooseStatusFilter(0);
        screen.setJobQuery(QStringLiteral("  BEP "));
        QCOMPARE(jobIds(screen).size(), 2);
        screen.setJobQuery(QStringLiteral("in thu")); // the test print's label, without its accents
        QCOMPARE(jobIds(screen).size(), 1);
        screen.setJobQuery(QStringLiteral("hoa don quay")); // its printer
        QCOMPARE(jobIds(screen).size(), 1);
        screen.setJobQuery(QStringLiteral("bếp"));
        screen.chooseStatusFilter(1); // "Chờ in"
        QCOMPARE(jobIds(screen).size(), 1);
        QVERIFY(!jobIds(screen).contains(failedKitchen));
    }

    // ---- Test print, reprint, drawer

    void testPrintSendsToAReadyPrinterOnly()
    {
        sandbox::request("POST", QStringLiteral("/__sandbox/print/printer-state"),
                         {{"printer_id", "pr-sala-bep"}, {"status", "offline"}});
        PrintersScreenState &screen = openPrinters();
        sandbox::clearRequests();
        screen.testPrint(QStringLiteral("pr-sala-bep"));
        screen.testPrint(QStringLiteral("pr-nope"));
        pressAndWait(screen, [&] {
            screen.testPrint(QStringLiteral("pr-sala-quay"));
            screen.testPrint(QStringLiteral("pr-sala-quay")); // a double press sends one
        }, false);
        QCOMPARE(sandbox::requestLines(), QStringList{"POST /api/print/printers/pr-sala-quay/test"});
        QCOMPARE(m_toasts->texts, QStringList{"Đã gửi lệnh in thử tới Hóa đơn quầy"});
        QCOMPARE(m_toasts->errors, QList<bool>{false});

        sandbox::scriptReply("POST", QStringLiteral("/api/print/printers/pr-sala-quay/test"),
                             {{"error", "Exception: Máy in không phản hồi"}}, 0, 502);
        pressAndWait(screen, [&] { screen.testPrint(QStringLiteral("pr-sala-quay")); }, false);
        QCOMPARE(m_toasts->texts.last(), QStringLiteral("Máy in không phản hồi"));
        QCOMPARE(m_toasts->errors.last(), true);
    }

    // A reprint reloads both lists; a double press sends one; a lost reply reloads, showing the copy
    // the server made, and sends nothing again by itself.
    void reprintReloadsBothLists()
    {
        sendPho("t-a1");
        PrintersScreenState &screen = openPrinters();
        const QString job = jobIds(screen).value(0);
        sandbox::clearRequests();
        pressAndWait(screen, [&] {
            screen.reprint(job);
            screen.reprint(job);
        }, true);
        QCOMPARE(logCount("POST", QStringLiteral("/api/print/jobs/%1/reprint").arg(job)), 1);
        QCOMPARE(logCount("GET", QStringLiteral("/api/print/printers")), 1);
        QCOMPARE(logCount("GET", QStringLiteral("/api/print/jobs")), 1);
        QCOMPARE(m_toasts->texts, QStringList{"Đã in lại"});
        QCOMPARE(jobIds(screen).size(), 2);
        QCOMPARE(jobIds(screen).last(), job);

        sandbox::script({{"method", "POST"}, {"path", sstr(QStringLiteral("/api/print/jobs/%1/reprint").arg(job))},
                         {"drop_reply", true}});
        pressAndWait(screen, [&] { screen.reprint(job); }, true);
        QCOMPARE(m_toasts->errors.last(), true);
        QCOMPARE(jobIds(screen).size(), 3);
        QCOMPARE(logCount("POST", QStringLiteral("/api/print/jobs/%1/reprint").arg(job)), 2);
    }

    void reprintRefused()
    {
        sandbox::scriptReply("POST", QStringLiteral("/api/print/jobs/pj-9/reprint"), {{"error", "Tài khoản không có quyền in"}}, 0, 403);
        PrintersScreenState &screen = openPrinters();
        pressAndWait(screen, [&] { screen.reprint(QStringLiteral("pj-9")); }, true);
        QCOMPARE(m_toasts->texts, QStringList{"Tài khoản không có quyền in"});
        QCOMPARE(m_toasts->errors, QList<bool>{true});
    }

    // The server decides who opens the drawer: a waiter is refused and told so.
    void openingTheDrawer_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("error");
        QTest::newRow("cashier") << "thungan.lan" << "1357" << "Đã gửi lệnh mở két tiền" << false;
        QTest::newRow("waiter") << "phucvu.minh" << "2468" << "Tài khoản không có quyền mở két" << true;
    }
    void openingTheDrawer()
    {
        QFETCH(QString, user);
        QFETCH(QString, pin);
        QFETCH(QString, toast);
        QFETCH(bool, error);
        signInAtSandbox(user, pin);
        PrintersScreenState &screen = openPrinters();
        sandbox::clearRequests();
        QSignalSpy opening(&screen, &PrintersScreenState::openingDrawerChanged);
        pressAndWait(screen, [&] {
            screen.openDrawer();
            QVERIFY(screen.openingDrawer());
            screen.openDrawer(); // a double press sends one
        }, false);
        QVERIFY(!screen.openingDrawer());
        QCOMPARE(opening.count(), 2);
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/print/cash-drawer/open"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sandbox::bodyOf(sent[0]), (Json{{"printer", ""}}));
        QCOMPARE(m_toasts->texts, QStringList{toast});
        QCOMPARE(m_toasts->errors, QList<bool>{error});
    }

    // Printing a drawer job again opens the drawer: a waiter (no drawer right) sees no "In lại" on it,
    // and pressing it sends nothing; other jobs stay open to them. The cashier may.
    void aDrawerJobIsReprintedOnlyWithTheDrawerRight_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("may");
        QTest::newRow("waiter") << "phucvu.minh" << "2468" << false;
        QTest::newRow("cashier") << "thungan.lan" << "1357" << true;
    }
    void aDrawerJobIsReprintedOnlyWithTheDrawerRight()
    {
        QFETCH(QString, user);
        QFETCH(QString, pin);
        QFETCH(bool, may);
        const QString drawerJob = qstr(runTask(m_api->postJson(QStringLiteral("/api/print/cash-drawer/open"),
                                                               Json{{"printer", ""}}))["job_id"].get<std::string>());
        const QString testJob = qstr(runTask(m_api->writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/print/printers/pr-sala-quay/test"), nullptr, RequestKey::make(QStringLiteral("tp_"))))["id"]
                                         .get<std::string>());
        signInAtSandbox(user, pin);
        PrintersScreenState &screen = openPrinters();
        AuthProvider *session = m_scope->auth();
        screen.setPermissionCheck([session](const QString &key) { return session->hasPermission(key); });
        QHash<QString, bool> offered;
        for (const PrintJobRow &row : screen.jobs()->rows())
            offered.insert(row.jobId, row.canReprint);
        QCOMPARE(offered.value(drawerJob, !may), may);
        QCOMPARE(offered.value(testJob, false), true);
        sandbox::clearRequests();
        screen.reprint(drawerJob);
        if (may) {
            QTRY_COMPARE(logCount("POST", QStringLiteral("/api/print/jobs/%1/reprint").arg(drawerJob)), 1);
        } else {
            QCOMPARE(logCount("POST", QStringLiteral("/api/print/jobs/%1/reprint").arg(drawerJob)), 0);
            QVERIFY(sandbox::requestLines().isEmpty());
        }
    }

    // ---- End to end

    // A bill paid at the till prints its receipt; the jobs list shows it with its state as it moves.
    void aReceiptPaidAtTheTillShowsWithItsState()
    {
        runTask(m_api->pos().openShiftCounts(false, Json::object(), 0, QStringLiteral("morning")));
        const QString orderId = sendPho("t-a3");
        Json tender = {{"method", "cash"}, {"amount", 500000}};
        Json payment = {{"idempotency_key", sstr("printers_" + orderId)}, {"lines", Json::array({tender})}};
        runTask(m_api->pos().payOrder(orderId, payment));

        PrintersScreenState &screen = openPrinters();
        const QList<PrintJobRow> &rows = screen.jobs()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].title, QStringLiteral("Hóa đơn / Tạm tính"));
        QCOMPARE(rows[0].statusLabel, QStringLiteral("Chờ in"));
        QCOMPARE(rows[0].statusTone, QStringLiteral("amber"));
        QVERIFY(rows[0].subtitle.startsWith(QStringLiteral("Hóa đơn quầy · ")));
        const QString receipt = rows[0].jobId;

        sandbox::request("POST", QStringLiteral("/__sandbox/print/advance"),
                         {{"job_id", sstr(receipt)}, {"outcome", "failed"}, {"error", "Hết giấy"}});
        settlePrinters(screen, [&] { screen.reload(); });
        QCOMPARE(screen.jobs()->rows()[0].statusLabel, QStringLiteral("Lỗi"));
        QCOMPARE(screen.jobs()->rows()[0].statusTone, QStringLiteral("red"));

        // Reprinted, and the printer gets through it.
        printerPace({{"auto", true}, {"step_ms", 10}});
        pressAndWait(screen, [&] { screen.reprint(receipt); }, true);
        QTRY_VERIFY_WITH_TIMEOUT(textOf(runTask(m_api->printing().getPrintJobs())[0], "status") == u"printed", 5000);
        settlePrinters(screen, [&] { screen.reload(); });
        QCOMPARE(screen.jobs()->rows()[0].statusLabel, QStringLiteral("Đã in"));
        QCOMPARE(screen.jobs()->rows()[0].statusTone, QStringLiteral("green"));
        QCOMPARE(screen.jobs()->rows()[1].jobId, receipt);
    }
};

QTEST_MAIN(TestPrintersScreenState)
#include "tst_printers_screen_state.moc"
