// ctest-label: integration
// Receipt print tracking: the banner a checkout result gives, the polls against the sandbox's print jobs
// (queued -> printing -> printed, woken by the real print event), the 45 s deadline on an injected
// clock, final and unknown statuses, the events that count, a newer start; PDF sniffing and the
// receipt text's control marks.
#include "services/api/auth_api.h"
#include "services/api/printing_api.h"
#include "services/api_service.h"
#include "services/app_notifier.h"
#include "services/receipt_print_tracker.h"
#include "services/socket_service.h"
#include "support/json_metatype.h"
#include "support/recording_notices.h"
#include "support/run_task.h"
#include "support/sandbox.h"

#include <QTimeZone>
#include <QTimer>
#include <QtTest/QTest>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

namespace {

// Runs ReceiptPrintTracker against print jobs in the sandbox, and against scripted status readers
// where a case needs exact replies. The tracker polls a reader, reports phases through a callback
// and pauses in an injected wait between polls, so the tests steer it by choosing that wait: one
// kind moves a fake clock and yields to the event loop, another ends only when the tracker's
// wake-up fires. Bills are made over HTTP with the login and open shift that initTestCase() sets
// up once, and their jobs are then moved on by hand.
QCoro::Task<> yieldOnce()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

// A wait that ends only when the tracker is woken (an event or a cancel).
QCoro::Task<> untilWoken(std::shared_ptr<PrintWakeUp> wake)
{
    if (!wake->hasFired())
        co_await qCoro(wake.get(), &PrintWakeUp::fired);
}

// Wraps a ready value as a finished read. The value is taken by copy so that it lives in the
// coroutine itself and not in the caller's temporary.
QCoro::Task<Json> jsonTask(Json value)
{
    co_return value;
}

// Gives the words the tables and Reports compare. There is no default case, so a compiler can warn
// about a phase left out; a value outside the enum gives an empty string.
QString phaseName(ReceiptPrintPhase phase)
{
    switch (phase) {
    case ReceiptPrintPhase::queued: return QStringLiteral("queued");
    case ReceiptPrintPhase::claimed: return QStringLiteral("claimed");
    case ReceiptPrintPhase::printed: return QStringLiteral("printed");
    case ReceiptPrintPhase::failed: return QStringLiteral("failed");
    case ReceiptPrintPhase::timeout: return QStringLiteral("timeout");
    }
    return {};
}

// A clock that only moves when a wait passes, so 45 s go by in as many polls.
struct FakeTime
{
    // A fixed UTC start keeps the deadline arithmetic free of the machine's clock and time zone.
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    int waits = 0;
    ReceiptPrintTracker::Clock clock() { return [this] { return now; }; }
    ReceiptPrintTracker::Wait advancing()
    {
        // Ignores the wake-up and lets the full interval pass on the fake clock. With 1 s
        // intervals, 45 waits take it from 9:00:00 to 9:00:45 in a few turns of the event loop.
        // The yield makes the wait truly suspend instead of finishing in place.
        return [this](std::chrono::milliseconds interval, std::shared_ptr<PrintWakeUp>) -> QCoro::Task<> {
            ++waits;
            now = now.addMSecs(interval.count());
            co_await yieldOnce();
        };
    }
};

// Each report adds one entry to both lists, so the same index in phases and errors belongs to the
// same report. The callback writes into this object, which must stay alive as long as a run can
// still report.
struct Reports
{
    QStringList phases;
    QStringList errors;
    ReceiptPrintTracker::StateCallback callback()
    {
        return [this](const ReceiptPrintState &s) {
            phases << phaseName(s.phase);
            errors << s.error;
        };
    }
};

} // namespace

// The slots share one ApiService, one login and one open shift, and the sandbox is not reset
// between them. A test therefore pays its own bill and looks only at that bill's payment and jobs.
class TestReceiptPrintTracker : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiService> m_api;
    QString m_token;
    int m_tableIndex = 0;

    // A failed QCOMPARE in here marks the test as failed but returns only from this helper, so the
    // calling slot runs on. The same holds for advanceJob().
    void printConfig(bool automatic)
    {
        Json body = Json::object();
        body["auto"] = automatic;
        body["step_ms"] = 40;
        body["fail_next"] = 0;
        QCOMPARE(sandbox::request("POST", "/__sandbox/print/config", body).status, 200);
    }

    // A paid bill at the next free table: the pay reply (payment_id, print_status, print_job_ids).
    Json payBill()
    {
        // The index runs round the 16 tables, so a bill meets a table used before only from the
        // 17th bill on.
        static const QStringList tables{"t-a1", "t-a2", "t-a3", "t-a4", "t-a5", "t-a6", "t-a7", "t-a8",
                                        "t-s1", "t-s2", "t-s3", "t-s4", "t-l1", "t-l2", "t-l3", "t-l4"};
        const QString table = tables.at(m_tableIndex++ % tables.size());
        Json line = Json::object();
        line["menu_item_id"] = "m-cf-sua";
        line["qty"] = 1;
        line["note"] = "";
        line["mods"] = Json::array();
        Json order = Json::object();
        order["table_id"] = sstr(table);
        order["source"] = "cashier";
        order["items"] = Json::array({line});
        // The three requests depend on each other: saving yields the order id, which the confirm
        // and pay paths are built from. runTask() finishes one before the next is sent.
        const Json saved = runTask(m_api->postJson(QStringLiteral("/api/orders"), order));
        const QString orderId = qstr(saved["id"].get<std::string>());
        Json confirm = Json::object();
        confirm["item_ids"] = Json::array();
        runTask(m_api->postJson(QStringLiteral("/api/orders/") + orderId + QStringLiteral("/confirm"), confirm));
        Json cash = Json::object();
        cash["method"] = "cash";
        cash["amount"] = 1000000;
        cash["reference"] = "";
        Json pay = Json::object();
        pay["lines"] = Json::array({cash});
        // The clock alone could give two bills of the same millisecond one key. Multiplying by
        // 1000 leaves room for the table index, already raised for this bill: 5 ms and index 2
        // give 5002, index 3 gives 5003.
        pay["idempotency_key"] = sstr(QStringLiteral("retail_%1").arg(QDateTime::currentMSecsSinceEpoch() * 1000 + m_tableIndex));
        return runTask(m_api->postJson(QStringLiteral("/api/orders/") + orderId + QStringLiteral("/pay"), pay));
    }

    // The key must be present and hold a string: get<std::string>() throws on null or a number,
    // and operator[] on a const object does not add a missing key.
    static QString text(const Json &j, const char *key) { return qstr(j[key].get<std::string>()); }

    // With automatic printing off, this is how a test moves a job on; the outcomes used here are
    // "printing" and "printed".
    void advanceJob(const QString &jobId, const QString &outcome)
    {
        Json body = Json::object();
        body["job_id"] = sstr(jobId);
        body["outcome"] = sstr(outcome);
        QCOMPARE(sandbox::request("POST", "/__sandbox/print/advance", body).status, 200);
    }

    // Counts polls as the server saw them, from the sandbox's request log. Matching the path with
    // the payment id keeps the reads of other tests' bills out of the count.
    int statusReads(const QString &paymentId)
    {
        int n = 0;
        for (const Json &r : sandbox::requests())
            if (qstr(r["path"].get<std::string>()) == QStringLiteral("/api/payments/%1/print-status").arg(paymentId))
                ++n;
        return n;
    }

    // The captures are copies, but a lambda coroutine reaches them through its closure, so the
    // returned StatusReader has to live until the read it started has finished.
    ReceiptPrintTracker::StatusReader reader(const QString &paymentId)
    {
        ApiService *api = m_api.get();
        return [api, paymentId]() -> QCoro::Task<Json> {
            Json reply = co_await api->printing().receiptPrintStatus(paymentId);
            co_return reply;
        };
    }

private Q_SLOTS:
    // The reset comes first so that the login and the shift are made on the fresh server. The
    // token is needed twice: the ApiService uses it for HTTP, and m_token is handed to the
    // SocketService connections.
    void initTestCase()
    {
        sandbox::reset();
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), QStringLiteral("sala"), std::nullopt);
        const Json login = runTask(m_api->auth().login("thungan.lan", "1357", "sala"));
        m_token = text(login, "token");
        m_api->setToken(m_token);
        Json open = Json::object();
        open["shift_key"] = "morning";
        open["counts"] = Json::object();
        open["opening_cash"] = 0;
        open["cash_manual"] = false;
        runTask(m_api->postJson(QStringLiteral("/api/shifts/open"), open));
    }

    // Qt Test calls this before each test function and each data row. Automatic printing stays off
    // so that a job waits until advanceJob() moves it; the deadline rows need a job that nobody
    // prints.
    void init() { printConfig(false); }

    void phaseOf_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("phase");
        // Letter case does not matter, and several statuses share a phase: "cancelled" and
        // "expired" both count as failed. An empty expected phase means that the status maps to
        // none.
        QTest::newRow("pending") << "pending" << "queued";
        QTest::newRow("QUEUED") << "QUEUED" << "queued";
        QTest::newRow("claimed") << "claimed" << "claimed";
        QTest::newRow("Printing") << "Printing" << "claimed";
        QTest::newRow("printed") << "printed" << "printed";
        QTest::newRow("failed") << "failed" << "failed";
        QTest::newRow("cancelled") << "cancelled" << "failed";
        QTest::newRow("expired") << "expired" << "failed";
        QTest::newRow("none") << "none" << "";
        QTest::newRow("empty") << "" << "";
    }
    void phaseOf()
    {
        QFETCH(QString, status);
        QFETCH(QString, phase);
        const auto got = ReceiptPrintTracker::phaseOf(status);
        // The five phases have non-empty names, so an empty string here can only come from a
        // missing result.
        QCOMPARE(got ? phaseName(*got) : QString(), phase);
    }

    // What the checkout's result shows before any poll; only an open job starts the tracker.
    void checkoutResult_data()
    {
        // An empty title means that no banner is expected; the body, isError and seconds of such a
        // row are not looked at.
        QTest::addColumn<Json>("result");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("tracking");
        const auto result = [](const char *payment, const char *status, const char *error) {
            Json r = Json::object();
            r["payment_id"] = payment;
            r["print_status"] = status;
            r["print_error"] = error;
            r["print_job_ids"] = Json::array({"pj-x"});
            return r;
        };
        QTest::newRow("printed") << result("pay-1", "printed", "") << "Hóa đơn đã in"
                                 << "Hóa đơn B-7 đã được máy in xác nhận." << false << 3 << false;
        // The status is compared without its surrounding spaces and letter case, so " FAILED " is
        // a failure.
        QTest::newRow("failed") << result("pay-1", " FAILED ", "Hết giấy") << "Đã thanh toán · in hóa đơn thất bại"
                                << "Hết giấy" << true << 5 << false;
        // An error text outweighs the status: the job still says queued, yet the failure banner
        // comes up with the trimmed text and nothing is tracked.
        QTest::newRow("error with an open status") << result("pay-1", "queued", " Kẹt giấy ")
                                                   << "Đã thanh toán · in hóa đơn thất bại" << "Kẹt giấy" << true
                                                   << 5 << false;
        // The waiting banner gets 600 s, far more than the 45 s deadline, so it is still up when
        // the final banner comes to replace it.
        QTest::newRow("printing") << result("pay-1", "printing", "") << "Đã thanh toán · đang chờ máy in xác nhận"
                                  << "Hóa đơn B-7 chưa được xác nhận là đã in." << false << 600 << true;
        QTest::newRow("unknown status") << result("pay-1", "none", "") << "" << "" << false << 0 << false;
        // A blank payment id stops everything, even with the status "printed".
        QTest::newRow("no payment id") << result("  ", "printed", "") << "" << "" << false << 0 << false;
    }
    void checkoutResult()
    {
        QFETCH(Json, result);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(bool, isError);
        QFETCH(int, seconds);
        QFETCH(bool, tracking);
        auto desktop = std::make_shared<RecordingDesktopNotifications>();
        AppNotifier notifier(desktop);
        AppMessenger messenger;
        BannerLog area(messenger);
        notifier.setMessenger(&messenger);
        FakeTime time;
        // This wait does not end by itself, so a tracker that was started is still active when it
        // is checked below.
        ReceiptPrintTracker tracker(time.clock(), [](auto, auto wake) { return untilWoken(wake); });

        // The checks follow without turning the event loop, so the first banner has to be posted
        // before this call returns.
        trackReceiptPrintBanner(*m_api, notifier, tracker, QStringLiteral("B-7"), result);

        QVERIFY(desktop->posts.isEmpty()); // print banners never reach the desktop
        if (title.isEmpty()) {
            QVERIFY(area.banners.isEmpty());
        } else {
            QCOMPARE(area.banners.size(), 1);
            QCOMPARE(area.banners[0].title, title);
            QCOMPARE(area.banners[0].body, body);
            QCOMPARE(area.banners[0].isError, isError);
            QCOMPARE(messenger.durationMs(), seconds * 1000);
        }
        QCOMPARE(tracker.active(), tracking);
        if (tracking) {
            QCOMPARE(tracker.paymentId(), QStringLiteral("pay-1"));
            // The key joins base URL, branch and request generation, in that order. The generation
            // is read from the same ApiService, so the check holds whatever number it has reached.
            QCOMPARE(tracker.scopeKey(), m_api->baseUrl() + QStringLiteral("|sala|g")
                                             + QString::number(m_api->requestScopeGeneration()));
            // Releases the pending wait, which would otherwise have nothing left to end it.
            tracker.cancel();
        }
    }

    // The sandbox moves the receipt on; the print event wakes the wait, which has no time-out of its own.
    void followsTheJobToPrinted()
    {
        SocketService socket;
        // Clears the sound hook before connecting, so a print event in this test plays nothing.
        socket.hooks.playSound = nullptr;
        socket.connect(sandbox::baseUrl(), QStringLiteral("sala"), m_token);
        // The socket must be connected before the job is printed: an event sent earlier would not
        // reach it, and the second wait would hang until the test times out.
        QTRY_VERIFY_WITH_TIMEOUT(socket.client().connected(), 5000);

        const Json paid = payBill();
        QCOMPARE(text(paid, "print_status"), QStringLiteral("queued"));
        const QString jobId = qstr(paid["print_job_ids"][0].get<std::string>());
        const QString paymentId = text(paid, "payment_id");

        // The run is three polls with two waits between them: poll 1 reads queued, wait 1 moves
        // the job to printing, poll 2 reads it as claimed, wait 2 prints it and holds on for the
        // event, poll 3 reads printed.
        int waits = 0;
        bool woken = false;
        ReceiptPrintTracker::Wait wait = [&](std::chrono::milliseconds, std::shared_ptr<PrintWakeUp> wake) -> QCoro::Task<> {
            ++waits;
            if (waits == 1) { // the printer takes the job: no event for that, the next poll sees it
                advanceJob(jobId, QStringLiteral("printing"));
                co_return;
            }
            advanceJob(jobId, QStringLiteral("printed"));
            // The event may come in while the request above is still being answered. untilWoken()
            // looks at hasFired() first, so a wake-up that has already happened is not missed.
            co_await untilWoken(wake);
            woken = true;
        };
        ReceiptPrintTracker waiting(FakeTime().clock(), wait);
        socket.hooks.reconcilePrint = [&waiting](const QString &event, const Json &payload) {
            waiting.reconcileRealtime(event, payload);
        };
        Reports reports;
        bool done = false;
        // start() runs up to its first suspension at once and then goes on in the event loop;
        // then() sets the flag that the check below waits for.
        waiting.start({jobId}, reports.callback(), paymentId, reader(paymentId), QStringLiteral("scope"))
            .then([&done] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QCOMPARE(reports.phases, (QStringList{"queued", "claimed", "printed"}));
        QVERIFY(woken);
        QVERIFY(!waiting.active());
        // One read for each phase: the event only brings the next poll forward, and the reported
        // phase comes from that poll's reply.
        QCOMPARE(statusReads(paymentId), 3);
    }

    // The whole banner flow: the waiting banner stays until the final one replaces it.
    void bannerFlowToPrinted()
    {
        SocketService socket;
        socket.hooks.playSound = nullptr;
        auto desktop = std::make_shared<RecordingDesktopNotifications>();
        AppNotifier notifier(desktop);
        AppMessenger messenger;
        BannerLog area(messenger);
        notifier.setMessenger(&messenger);
        ReceiptPrintTracker tracker(FakeTime().clock(), [](auto, auto wake) { return untilWoken(wake); });
        socket.hooks.reconcilePrint = [&tracker](const QString &event, const Json &payload) {
            tracker.reconcileRealtime(event, payload);
        };
        socket.connect(sandbox::baseUrl(), QStringLiteral("sala"), m_token);
        QTRY_VERIFY_WITH_TIMEOUT(socket.client().connected(), 5000);

        const Json paid = payBill();
        trackReceiptPrintBanner(*m_api, notifier, tracker, QStringLiteral("HD-9"), paid);
        QCOMPARE(area.titles(), QStringList{"Đã thanh toán · đang chờ máy in xác nhận"});
        // Waits until the first poll has reached the server. If the job were printed sooner, that
        // poll could already see the end and the event would have nothing to wake.
        QTRY_COMPARE_WITH_TIMEOUT(statusReads(text(paid, "payment_id")), 1, 5000);
        advanceJob(qstr(paid["print_job_ids"][0].get<std::string>()), QStringLiteral("printed"));
        // Exactly two banners: the poll that read queued added none of its own.
        QTRY_COMPARE_WITH_TIMEOUT(area.banners.size(), 2, 10000);
        QCOMPARE(area.banners[1].title, QStringLiteral("Hóa đơn đã in"));
        QCOMPARE(area.banners[1].body, QStringLiteral("Hóa đơn HD-9 đã được máy in xác nhận."));
        QVERIFY(!tracker.active());
        QVERIFY(desktop->posts.isEmpty());
    }

    // Nobody prints: after 45 s the timeout, with the text for the last phase seen; once.
    void deadline_data()
    {
        // The timeout text depends on the last phase seen, so the two rows differ only in whether
        // the printer took the job before the run began.
        QTest::addColumn<bool>("claimed");
        QTest::addColumn<QString>("message");
        QTest::newRow("never claimed") << false << "Hóa đơn vẫn đang chờ máy in xác nhận.";
        QTest::newRow("claimed") << true << "Máy in đã nhận lệnh nhưng chưa ACK trong thời gian chờ.";
    }
    void deadline()
    {
        QFETCH(bool, claimed);
        QFETCH(QString, message);
        const Json paid = payBill();
        const QString paymentId = text(paid, "payment_id");
        if (claimed)
            advanceJob(qstr(paid["print_job_ids"][0].get<std::string>()), QStringLiteral("printing"));
        FakeTime time;
        ReceiptPrintTracker tracker(time.clock(), time.advancing());
        Reports reports;
        // No job ids are given; the payment id is enough to poll. runTask() returns once the run
        // has ended, so the checks need no waiting.
        runTask(tracker.start({}, reports.callback(), paymentId, reader(paymentId), QStringLiteral("s")));
        QCOMPARE(reports.phases.last(), QStringLiteral("timeout"));
        QCOMPARE(reports.phases.count(QStringLiteral("timeout")), 1);
        QCOMPARE(reports.errors.last(), message);
        // Polls at 0, 1, ... 45 s: the deadline is tested after each one.
        QCOMPARE(time.waits, 45);
        QCOMPARE(statusReads(paymentId), 46);
        QVERIFY(!tracker.active());
    }

    // Final statuses end the run as a failure; an unknown one and a failed read are passed over.
    void serverStatuses_data()
    {
        QTest::addColumn<QStringList>("replies"); // "!" fails the read
        QTest::addColumn<QStringList>("phases");
        QTest::addColumn<QString>("lastError");
        QTest::newRow("cancelled") << QStringList{"queued", "cancelled"} << QStringList{"queued", "failed"} << "why";
        QTest::newRow("expired") << QStringList{"expired"} << QStringList{"failed"} << "why";
        // Five reads but two reports: the failed reads and "weird" give none and do not end the
        // run, "printing" gives claimed, and "printed" ends it.
        QTest::newRow("unknown and failing reads") << QStringList{"!", "weird", "printing", "!", "printed"}
                                                   << QStringList{"claimed", "printed"} << "why";
    }
    void serverStatuses()
    {
        QFETCH(QStringList, replies);
        QFETCH(QStringList, phases);
        QFETCH(QString, lastError);
        FakeTime time;
        ReceiptPrintTracker tracker(time.clock(), time.advancing());
        int i = 0;
        ReceiptPrintTracker::StatusReader scripted = [&]() -> QCoro::Task<Json> {
            // Past the end of the list value() gives an empty string instead of failing, so a run
            // that reads on is caught by comparing i with the number of replies below.
            const QString reply = replies.value(i++);
            // The exception is kept in the returned task and reaches the tracker where it awaits
            // the read.
            if (reply == u"!")
                throw ApiException(QStringLiteral("Không đọc được trạng thái in hóa đơn"), 0, {}, true);
            Json body = Json::object();
            body["status"] = sstr(reply);
            // The spaces are there to be trimmed: the rows expect "why", and they expect it with
            // "printed" too.
            body["error"] = " why ";
            co_return body;
        };
        Reports reports;
        runTask(tracker.start({QStringLiteral("j1")}, reports.callback(), QStringLiteral("p1"), scripted, QStringLiteral("s")));
        QCOMPARE(reports.phases, phases);
        QCOMPARE(reports.errors.last(), lastError);
        QCOMPARE(i, replies.size());
        QVERIFY(!tracker.active());
    }

    // A status reply straight from the sandbox's scripted route: "cancelled" is the end.
    void cancelledJobOnTheServer()
    {
        const Json paid = payBill();
        const QString paymentId = text(paid, "payment_id");
        // The scripted reply replaces the status of a job that is really still queued. The first
        // poll therefore already meets the final status, and no queued report comes before the
        // failure.
        Json spec = Json::object();
        spec["method"] = "GET";
        spec["path"] = sstr(QStringLiteral("/api/payments/%1/print-status").arg(paymentId));
        spec["status"] = 200;
        spec["body"] = Json::parse(R"({"status":"CANCELLED","error":"Lệnh in bị hủy"})");
        sandbox::script(spec);
        FakeTime time;
        ReceiptPrintTracker tracker(time.clock(), time.advancing());
        Reports reports;
        runTask(tracker.start({}, reports.callback(), paymentId, reader(paymentId), QStringLiteral("s")));
        QCOMPARE(reports.phases, QStringList{"failed"});
        QCOMPARE(reports.errors, QStringList{"Lệnh in bị hủy"});
    }

    // Which events wake the wait: print events for the followed payment or one of its jobs.
    void realtimeEvents_data()
    {
        // The run in these rows follows payment p1 with jobs j1 and j2. The payloads are written
        // as JSON text so that null, a missing key and a non-object can be told apart.
        QTest::addColumn<QString>("event");
        QTest::addColumn<Json>("payload");
        QTest::addColumn<bool>("wakes");
        const auto j = [](const char *text) { return Json::parse(text); };
        // The job k9 is not a followed one; the payment id inside the payload is enough.
        QTest::newRow("done, inner payment") << "print:done" << j(R"({"id":"k9","payload":{"payment_id":"p1"}})") << true;
        QTest::newRow("failed, outer payment") << "print:failed" << j(R"({"id":"k9","payment_id":"p1"})") << true;
        QTest::newRow("done, our job") << "print:done" << j(R"({"id":"j2","payment_id":null})") << true;
        // The run is also started with a blank job id. Had that been kept, this event's blank id
        // would match it.
        QTest::newRow("a blank job id is not kept") << "print:done" << j(R"({"id":" ","payment_id":null})") << false;
        // The inner p2 hides the outer p1, so an event whose two ids disagree goes by the inner
        // one.
        QTest::newRow("inner payment wins") << "print:done" << j(R"({"payload":{"payment_id":"p2"},"payment_id":"p1"})")
                                            << false;
        QTest::newRow("another payment and job") << "print:done" << j(R"({"id":"k9","payment_id":"p2"})") << false;
        // Both ids match here, so only the event name can keep it from waking the wait.
        QTest::newRow("another event") << "print:queued" << j(R"({"id":"j1","payment_id":"p1"})") << false;
        QTest::newRow("not an object") << "print:done" << j(R"(["p1"])") << false;
        // A job id counts at the top level only, unlike the payment id, which is read from both
        // places.
        QTest::newRow("a job id inside only") << "print:done" << j(R"({"payload":{"id":"j1"}})") << false;
    }
    void realtimeEvents()
    {
        QFETCH(QString, event);
        QFETCH(Json, payload);
        QFETCH(bool, wakes);
        // Shares the wake-up with the tracker so that the test can look at it from outside.
        std::shared_ptr<PrintWakeUp> armed;
        ReceiptPrintTracker tracker(FakeTime().clock(), [&armed](auto, std::shared_ptr<PrintWakeUp> wake) -> QCoro::Task<> {
            armed = wake;
            co_await untilWoken(wake);
        });
        Reports reports;
        // The reader answers queued at each poll, so the run reaches no final status and lasts
        // until the cancel below.
        auto run = tracker.start({QStringLiteral("j1"), QStringLiteral("j2"), QStringLiteral(" ")}, reports.callback(),
                                 QStringLiteral("p1"), [] { return jsonTask(Json::parse(R"({"status":"queued"})")); },
                                 QStringLiteral("s"));
        // The wake-up is handed over only when the tracker enters its wait, so the event is
        // certain to find a waiting run.
        QTRY_VERIFY(armed);
        QCOMPARE(reports.phases, QStringList{"queued"});
        tracker.reconcileRealtime(event, payload);
        // Checked straight after the call: a matching event has to fire the wake-up before
        // reconcileRealtime() returns.
        QCOMPARE(armed->hasFired(), wakes);
        tracker.cancel();
        // A cancel fires the wake-up as well, so a run whose event did not match is let go too.
        QVERIFY(armed->hasFired());
    }

    // With no run to wake, an event with an empty payment_id must be taken without starting one.
    void eventsWhileIdleAreIgnored()
    {
        ReceiptPrintTracker tracker;
        tracker.reconcileRealtime(QStringLiteral("print:done"), Json::parse(R"({"payment_id":""})"));
        QVERIFY(!tracker.active());
    }

    // A second payment: the first run ends without a word, only the second reports.
    void newerStartEndsTheOlder()
    {
        ReceiptPrintTracker tracker(FakeTime().clock(), [](auto, auto wake) { return untilWoken(wake); });
        Reports first, second;
        bool firstDone = false;
        tracker.start({}, first.callback(), QStringLiteral("p1"),
                      [] { return jsonTask(Json::parse(R"({"status":"queued"})")); }, QStringLiteral("s"))
            .then([&firstDone] { firstDone = true; });
        // Lets the first run report and reach its wait, so the second start meets a run that is
        // really under way.
        QTRY_COMPARE(first.phases, QStringList{"queued"});
        int reads = 0;
        bool secondDone = false;
        // The first read gives printing and later ones printed, so the second run needs one
        // wake-up to finish.
        tracker.start({}, second.callback(), QStringLiteral("p2"), [&reads]() -> QCoro::Task<Json> {
            co_return Json::parse(++reads == 1 ? R"({"status":"printing"})" : R"({"status":"printed"})");
        }, QStringLiteral("s")).then([&secondDone] { secondDone = true; });
        // The first run's wait ends only when woken and no event has been sent yet, so it is the
        // newer start that released it.
        QTRY_VERIFY(firstDone);
        QCOMPARE(first.phases, QStringList{"queued"});
        // The older run finishes after the newer one has begun and must leave the newer run's
        // payment in place.
        QCOMPARE(tracker.paymentId(), QStringLiteral("p2"));
        tracker.reconcileRealtime(QStringLiteral("print:done"), Json::parse(R"({"payment_id":"p2"})"));
        QTRY_VERIFY(secondDone);
        QCOMPARE(second.phases, (QStringList{"claimed", "printed"}));
    }

    // A reply that arrives after a cancel is not reported.
    void cancelDuringARead()
    {
        ReceiptPrintTracker tracker(FakeTime().clock(), {});
        // Holds the status read open until the test fires it, which lets the cancel fall between
        // request and reply.
        PrintWakeUp gate;
        Reports reports;
        bool done = false;
        tracker.start({}, reports.callback(), QStringLiteral("p1"), [&gate]() -> QCoro::Task<Json> {
            co_await qCoro(&gate, &PrintWakeUp::fired);
            co_return Json::parse(R"({"status":"printed"})");
        }, QStringLiteral("s")).then([&done] { done = true; });
        // The order is the point of the test: start() has already gone into the read, the cancel
        // comes next, and only then does the reply "printed" arrive. The run still completes, but
        // without a report.
        tracker.cancel();
        gate.fire();
        QTRY_VERIFY(done);
        QVERIFY(reports.phases.isEmpty());
    }

    void pdf_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("pdf");
        QTest::newRow("header") << QByteArray("%PDF-1.7\n...") << true;
        // The five bytes "%PDF-" are the whole test: nothing has to follow them, but they must
        // stand at the very start, so the html row with the same bytes further in fails.
        QTest::newRow("exactly five") << QByteArray("%PDF-") << true;
        QTest::newRow("four bytes") << QByteArray("%PDF") << false;
        QTest::newRow("no hyphen") << QByteArray("%PDF1.7 and more") << false;
        QTest::newRow("html") << QByteArray("<html>%PDF-") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void pdf()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, pdf);
        QCOMPARE(isPrintablePdf(bytes), pdf);
    }

    void stripTokens_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("tokens and marks") << "[[CENTER]][B1]QUÁN SALA[B0]\n[[FEED3]]Phở bò [U1]x2[U0] [I1]ít hành[I0]\n[[CUT]]"
                                          << "QUÁN SALA\nPhở bò x2 ít hành";
        // These look like marks but stay as text: a table name, a digit other than 0 or 1, a small
        // letter, and double brackets holding only digits or a hyphen.
        QTest::newRow("single brackets stay") << "[Bàn A1] [B2] [b1] [[12]] [[A-1]]" << "[Bàn A1] [B2] [b1] [[12]] [[A-1]]";
        // Four line breaks in a row shrink to two, which is one blank line; a single blank line is
        // left as it is.
        QTest::newRow("blank lines") << "A\n\n\n\nB\n\nC" << "A\n\nB\n\nC";
        // Removing the token leaves "A\n\n\nB", and the result has one blank line, so blank lines
        // are collapsed after the tokens are gone.
        QTest::newRow("a line left empty by a token") << "A\n[[CUT]]\n\nB" << "A\n\nB";
        // The ends are trimmed after the token is removed, or the space behind [[LOGO]] would be
        // left at the front.
        QTest::newRow("trimmed") << "  \n[[LOGO]] Tổng: 50.000đ \n\n" << "Tổng: 50.000đ";
    }
    void stripTokens()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(stripReceiptControlTokens(in), out);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated .moc has to be included at the
// end, after the class.
QTEST_MAIN(TestReceiptPrintTracker)
#include "tst_receipt_print_tracker.moc"
