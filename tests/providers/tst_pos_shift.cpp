// ctest-label: integration
// The provider's cash shift against the sandbox: the shift state and its views, opening and closing
// under the single-flight guard with the request-scope check, the cash drawer read, payouts and
// reimbursements. Request bodies are read back from the sandbox's request log; odd replies are
// scripted through its control API.
#include "providers/pos_provider.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/json_test_util.h"
#include "support/sandbox.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

using testjson::js;
using testjson::text;
using testjson::keysOf;

// The nine banknotes counted as the store's defaults, all zero but the ones given.
Json counts(std::initializer_list<std::pair<const char *, int>> some = {})
{
    // The keys go in from the largest note to the smallest, and that order shows in the serialized
    // text, so openSendsTheCountsAndReloads, which compares the whole body as text, depends on it.
    Json c = Json::object();
    for (const char *d : {"500000", "200000", "100000", "50000", "20000", "10000", "5000", "2000", "1000"})
        c[d] = 0;
    // Overwrites the zero in place, so the key order stays: counts({{"10000", 3}}) has 10000 at 3
    // and the other eight notes at 0. A note outside the nine would be added as a tenth key.
    for (const auto &[d, n] : some)
        c[d] = n;
    return c;
}

// The result of a task left running while the test goes on. Test and coroutine share it through a
// shared_ptr, so it stays valid whichever of the two ends first.
struct ShiftOutcome {
    bool done = false;
    // Stays empty on success, so comparing it with QString() checks that nothing was thrown.
    QString failure;
};

// Both parameters are taken by value so that they live in the coroutine frame; a reference could
// dangle after the first suspension. QCoro tasks start when called, so the wrapped request is
// under way before the caller waits for anything.
QCoro::Task<> followShift(QCoro::Task<> task, std::shared_ptr<ShiftOutcome> outcome)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        // The provider's messages are Vietnamese, so the bytes of what() have to be decoded as
        // UTF-8 to compare equal.
        outcome->failure = QString::fromUtf8(e.what());
    }
    // Set last and on both paths: a test that has seen done may read failure at once, and a
    // failing task cannot leave the test waiting.
    outcome->done = true;
}

// Runs the task to its end and gives the text of what it threw, dropping any result. The template
// lets it take the writes that return nothing as well as getCashDrawer, which returns Json.
template<typename T>
QString shiftFailureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    // A visible marker instead of an empty text, so an unexpected success shows up clearly in the
    // failed comparison.
    return QStringLiteral("<no failure>");
}

// What shiftDenominations() must fall back to. The lists are compared element by element, so the
// order counts too.
const QList<qint64> kDefaults{500000, 200000, 100000, 50000, 20000, 10000, 5000, 2000, 1000};

} // namespace

// Qt Test calls init and cleanup around every test function and every data row, so the rows share
// no provider, session or scripted state and can run in any order.
class TestPosShift : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiService> m_api;
    // Holds a raw pointer to the ApiService. Declared after m_api, it is also destroyed first when
    // the members go by themselves.
    std::unique_ptr<PosProvider> m_pos;

    // Valid only between init and cleanup; outside them m_pos is empty.
    PosProvider &pos() { return *m_pos; }

    // Loads the state the server gives for `reply` (scripted once).
    void loadScripted(const Json &reply)
    {
        // The script must be in place before the load starts. It is used up by that load, so a
        // later one gets the sandbox's own answer.
        sandbox::scriptReply("GET", "/api/shifts/current", reply);
        runTask(pos().loadShift());
    }

    void openShiftForReal()
    {
        // Two notes of 500000 make the 1000000 given as opening cash; drawerEntries starts its sum
        // from this amount.
        runTask(pos().openShiftCounts(counts({{"500000", 2}}), 1000000, QStringLiteral("morning"), true));
        QVERIFY(pos().currentShift());
        // Drops the open and its reload from the log, so a test that calls this can compare the
        // whole log with its own requests.
        sandbox::clearRequests();
    }

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        const Json login = {{"username", "thungan.lan"}, {"pin", "1357"}, {"branch_id", "sala"}};
        // Signs in directly through the sandbox, since the ApiService is built with the token this
        // reply carries.
        const sandbox::Reply signedIn = sandbox::request("POST", QStringLiteral("/api/login"), login);
        // Checked before the token is read, because get<std::string>() throws when the field is
        // not a string.
        QCOMPARE(signedIn.status, 200);
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), QStringLiteral("sala"),
                                             qstr(signedIn.json["token"].get<std::string>()));
        m_pos = std::make_unique<PosProvider>(m_api.get());
        // Takes the login out of the log; otherwise it would be the first entry wherever
        // requestLines() is compared as a whole.
        sandbox::clearRequests();
    }

    void cleanup()
    {
        // The provider goes first because it points at the ApiService.
        m_pos.reset();
        m_api.reset();
    }

    // ---- Views of the shift state

    void beforeTheFirstLoad()
    {
        // With nothing loaded, the shift views are empty, while the report, suggestion, notes and
        // labels still give usable defaults, so a caller may read those before any load.
        QVERIFY(!pos().shiftState());
        QVERIFY(!pos().currentShift());
        QVERIFY(!pos().rawShift());
        QCOMPARE(text(pos().shiftReport()), QStringLiteral("{}"));
        QCOMPARE(pos().openingSuggestion(), qint64(0));
        QCOMPARE(pos().shiftDenominations(), kDefaults);
        QCOMPARE(text(pos().shiftLabels()), QStringLiteral(R"([{"key":"morning","label":"Ca sáng"},{"key":"evening","label":"Ca tối"}])"));
    }

    void denominations_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QList<qint64>>("expected");
        // The text "500000" and the real 200000.0 both become whole numbers; -1 and "abc" are
        // dropped without spoiling the rest of the list.
        QTest::newRow("texts, reals, negatives and junk")
            << QByteArray(R"({"shifts":{"denominations":["500000",200000.0,-1,"abc"]}})") << QList<qint64>{500000, 200000};
        // 10000.9 is cut to 10000, not rounded up to 10001, and the second 1000 stays where it
        // was.
        QTest::newRow("kept as given, not sorted or merged")
            << QByteArray(R"({"shifts":{"denominations":[1000,500000,1000,10000.9]}})")
            << QList<qint64>{1000, 500000, 1000, 10000};
        // Zero is no valid note, so the list ends up empty and the defaults take over, just as for
        // a list that was empty from the start.
        QTest::newRow("only zero") << QByteArray(R"({"shifts":{"denominations":[0]}})") << kDefaults;
        QTest::newRow("empty") << QByteArray(R"({"shifts":{"denominations":[]}})") << kDefaults;
        // A text with commas is not split; anything but an array gives the defaults.
        QTest::newRow("not a list") << QByteArray(R"({"shifts":{"denominations":"500000,200000"}})") << kDefaults;
        QTest::newRow("no shifts config") << QByteArray(R"({})") << kDefaults;
    }
    void denominations()
    {
        QFETCH(QByteArray, config);
        QFETCH(QList<qint64>, expected);
        // The reply holds a config and no shift, so the notes must be readable while no shift is
        // open.
        Json reply = Json::object();
        reply["config"] = parseJson(config);
        loadScripted(reply);
        QCOMPARE(pos().shiftDenominations(), expected);
    }

    void labels_data()
    {
        QTest::addColumn<QByteArray>("labels");
        QTest::addColumn<QString>("expected");
        const QString defaults = QStringLiteral(R"([{"key":"morning","label":"Ca sáng"},{"key":"evening","label":"Ca tối"}])");
        // Only the JSON boolean false drops a label: "b" with the text "false" and "d" with 0 both
        // stay, as does "c" without the field. The entry that is no object is dropped. Kept labels
        // come back with all their fields, enabled included.
        QTest::newRow("only false turns a label off")
            << QByteArray(R"([{"key":"a","label":"A","enabled":false},{"key":"b","label":"B","enabled":"false"},
                             {"key":"c","label":"C"},{"key":"d","label":"D","enabled":0},"junk"])")
            << QStringLiteral(R"([{"key":"b","label":"B","enabled":"false"},{"key":"c","label":"C"},{"key":"d","label":"D","enabled":0}])");
        QTest::newRow("all off gives the defaults")
            << QByteArray(R"([{"key":"a","label":"A","enabled":false},{"key":"b","enabled":false}])") << defaults;
        QTest::newRow("not a list") << QByteArray(R"({"key":"a"})") << defaults;
    }
    void labels()
    {
        QFETCH(QByteArray, labels);
        QFETCH(QString, expected);
        Json reply = Json::object();
        // Indexing a missing key creates it, so the nested objects need no setup.
        reply["config"]["shifts"]["labels"] = parseJson(labels);
        loadScripted(reply);
        QCOMPARE(text(pos().shiftLabels()), expected);
    }

    void openingSuggestion_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("half up") << QByteArray("2.5") << qint64(3);
        // -2.5 gives -3. Adding a half and rounding down would give -2, so this row tells the two
        // ways of rounding apart.
        QTest::newRow("negative half away from zero") << QByteArray("-2.5") << qint64(-3);
        QTest::newRow("whole") << QByteArray("1500000") << qint64(1500000);
        // Text is not converted here, unlike in the denominations, where "500000" counts as a
        // number.
        QTest::newRow("numeric text") << QByteArray(R"("150000")") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
    }
    void openingSuggestion()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, expected);
        Json reply = Json::object();
        reply["opening_suggestion"] = parseJson(value);
        loadScripted(reply);
        QCOMPARE(pos().openingSuggestion(), expected);
    }

    // The open shift takes the report's expected cash; without a shift object no shift is open, but
    // the reports still come from the reply.
    void shiftAndReports_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("open");
        QTest::addColumn<double>("expectedCash");
        // The report's cash comes as text and still replaces the shift's own 1, giving 1250000.
        QTest::newRow("open shift with expected cash")
            << QByteArray(R"({"shift":{"id":"sh-9","user_name":"Lan","opened_at":"2026-03-02T01:00:00Z","expected_cash":1},
                             "report":{"expected_cash":"1250000","bill_count":4},"day_report":{"bill_count":9}})")
            << true << 1250000.0;
        // A null in the report does not count as zero: the shift keeps its 700.
        QTest::newRow("report without expected cash keeps the shift's")
            << QByteArray(R"({"shift":{"id":"sh-9","expected_cash":700},"report":{"expected_cash":null,"bill_count":4},
                             "day_report":{"bill_count":9}})")
            << true << 700.0;
        QTest::newRow("shift null")
            << QByteArray(R"({"shift":null,"report":{"bill_count":4},"day_report":{"bill_count":9}})") << false << 0.0;
        QTest::newRow("shift absent") << QByteArray(R"({"report":{"bill_count":4},"day_report":{"bill_count":9}})")
                                      << false << 0.0;
    }
    void shiftAndReports()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, open);
        QFETCH(double, expectedCash);
        loadScripted(parseJson(reply));
        // The parsed shift and the raw one must appear and vanish together.
        QCOMPARE(bool(pos().currentShift()), open);
        QCOMPARE(bool(pos().rawShift()), open);
        if (open) {
            QCOMPARE(pos().currentShift()->id, QStringLiteral("sh-9"));
            QCOMPARE(pos().currentShift()->expectedCash, expectedCash);
            // In the first row the raw shift still says expected_cash 1 while the parsed one says
            // 1250000: the report's figure is never written back into the raw object.
            QCOMPARE(text(*pos().rawShift()), text(parseJson(reply)["shift"])); // the copy, not the parsed shift
        }
        QCOMPARE(text(at(pos().shiftReport(), "bill_count")), QStringLiteral("4"));
        QCOMPARE(text(at(pos().dayReport(), "bill_count")), QStringLiteral("9"));
    }

    // ---- Loading

    // Overlapping loads share one request, and each ends with one notification.
    void overlappingLoadsShareOneRequest()
    {
        QSignalSpy changed(&pos(), &PosProvider::changed);
        QSignalSpy shiftChanged(&pos(), &PosProvider::shiftChanged);
        // The delay keeps the first request on the wire while the second load is called; without
        // it the two might not overlap.
        sandbox::delayRoute("GET", "/api/shifts/current", 200);
        auto a = pos().loadShift();
        auto b = pos().loadShift();
        runTask(std::move(a));
        runTask(std::move(b));
        QCOMPARE(sandbox::logged("GET", "/api/shifts/current").size(), 1);
        // One request but two notifications, one for each caller.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(shiftChanged.count(), 2);
        QVERIFY(pos().shiftState());
        QVERIFY(!pos().currentShift()); // yesterday's shift is closed
        QCOMPARE(int(pos().shiftLabels().size()), 2); // the night shift is switched off
    }

    // A failed load after a good one keeps the state and still notifies once.
    void failedLoadKeepsTheState()
    {
        loadScripted(js(R"({"shift":{"id":"sh-1","user_name":"Lan"},"opening_suggestion":5})"));
        QSignalSpy changed(&pos(), &PosProvider::changed);
        sandbox::scriptReply("GET", "/api/shifts/current", js(R"({"error":"Hỏng"})"), 0, 500);
        // A failed load does not throw: runTask would pass the exception on and end the test here.
        // Callers learn of the load's result from the state and the signal.
        runTask(pos().loadShift());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(pos().currentShift()->id, QStringLiteral("sh-1"));
        QCOMPARE(pos().openingSuggestion(), qint64(5));
    }

    // ---- Opening and closing

    void openSendsTheCountsAndReloads()
    {
        runTask(pos().loadShift());
        // The first load is only preparation; clearing it leaves the open and its own reload in
        // the log.
        sandbox::clearRequests();
        runTask(pos().openShiftCounts(counts(), 0, QStringLiteral("evening"), false));
        // The reload has to come after the write, or it would fetch the state from before the
        // opening.
        QCOMPARE(sandbox::requestLines(), (QStringList{"POST /api/shifts/open", "GET /api/shifts/current"}));
        const Json body = sandbox::bodyOf(sandbox::logged("POST", "/api/shifts/open")[0]);
        QCOMPARE(keysOf(body), (QStringList{"shift_key", "counts", "opening_cash", "cash_manual"}));
        // Zero counts are sent rather than left out, and the cash goes as a whole number.
        QCOMPARE(text(body), QStringLiteral(R"({"shift_key":"evening","counts":{"500000":0,"200000":0,"100000":0,)"
                                            R"("50000":0,"20000":0,"10000":0,"5000":0,"2000":0,"1000":0},)"
                                            R"("opening_cash":0,"cash_manual":false})"));
        QVERIFY(pos().currentShift());
        QCOMPARE(text(at(*pos().rawShift(), "shift_key")), QStringLiteral("evening"));
    }

    void closeSendsThePinOnlyWhenGiven()
    {
        openShiftForReal();
        // Three notes of 10000 make 30000. No PIN is passed, and the body must then lack the key
        // altogether, not carry an empty one.
        runTask(pos().closeShiftCounts(counts({{"10000", 3}}), 30000, QStringLiteral("morning")));
        QCOMPARE(sandbox::requestLines(), (QStringList{"POST /api/shifts/close", "GET /api/shifts/current"}));
        Json body = sandbox::bodyOf(sandbox::logged("POST", "/api/shifts/close")[0]);
        QCOMPARE(keysOf(body), (QStringList{"shift_key", "counts", "closing_cash"}));
        QCOMPARE(text(body["closing_cash"]), QStringLiteral("30000"));
        QVERIFY(!pos().currentShift());

        // The first close left no shift open, so a new one is needed. The helper also clears the
        // log, which makes entry 0 below the second close.
        openShiftForReal();
        runTask(pos().closeShiftCounts(counts(), 0, QStringLiteral("morning"), QStringLiteral("8642")));
        body = sandbox::bodyOf(sandbox::logged("POST", "/api/shifts/close")[0]);
        QCOMPARE(keysOf(body), (QStringList{"shift_key", "counts", "closing_cash", "manager_override_pin"}));
        QCOMPARE(text(body["manager_override_pin"]), QStringLiteral("8642"));
    }

    // A second open while the first is on the wire fails at once and sends nothing; a close may run
    // beside an open.
    void overlappingOpensRefused()
    {
        sandbox::delayRoute("POST", "/api/shifts/open", 300);
        auto first = std::make_shared<ShiftOutcome>();
        // The first open is already waiting on the delayed route when this returns, so the guard
        // is taken before the next call.
        auto running = followShift(pos().openShiftCounts(counts(), 0, QStringLiteral("morning"), false), first);
        QCOMPARE(shiftFailureOf(pos().openShiftCounts(counts(), 0, QStringLiteral("morning"), false)),
                 QStringLiteral("Đang xử lý, vui lòng chờ trong giây lát."));
        auto close = std::make_shared<ShiftOutcome>();
        auto closing = followShift(pos().closeShiftCounts(counts(), 0, QStringLiteral("morning")), close);
        QTRY_VERIFY(first->done);
        QTRY_VERIFY(close->done);
        QCOMPARE(first->failure, QString());
        QCOMPARE(sandbox::logged("POST", "/api/shifts/open").size(), 1);
        QCOMPARE(sandbox::logged("POST", "/api/shifts/close").size(), 1); // sent, whatever the server made of it
        // The guard must be given back once the open has finished, or later opens would be refused
        // too.
        QVERIFY(!pos().isInFlight(QStringLiteral("shift:open")));
    }

    // The branch changes while the close is on the wire: the close completes for the caller, and the
    // new branch's shift state is not loaded.
    void scopeChangeDuringCloseSkipsTheReload()
    {
        openShiftForReal();
        // Held until the branch has changed.
        sandbox::hold("POST", QStringLiteral("/api/shifts/close"));
        // Created after the opening, whose own notifications would otherwise be counted.
        QSignalSpy changed(&pos(), &PosProvider::changed);
        auto outcome = std::make_shared<ShiftOutcome>();
        auto closing = followShift(pos().closeShiftCounts(counts(), 0, QStringLiteral("morning")), outcome);
        // Waits until the close has reached the sandbox; switching the branch earlier would change
        // the scope before the request was sent.
        QTRY_COMPARE(sandbox::logged("POST", "/api/shifts/close").size(), 1);
        m_api->setBranchId(QStringLiteral("q1"));
        QCOMPARE(sandbox::release("POST", QStringLiteral("/api/shifts/close")), 1);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failure, QString());
        // No GET follows the close, which shows that the reload was skipped.
        QCOMPARE(sandbox::requestLines(), QStringList{"POST /api/shifts/close"});
        QCOMPARE(changed.count(), 0);
        QVERIFY(pos().currentShift()); // the state of the old scope, untouched
    }

    void disposedDuringOpenSkipsTheReload()
    {
        runTask(pos().loadShift());
        sandbox::clearRequests();
        // Held until the provider has gone.
        sandbox::hold("POST", QStringLiteral("/api/shifts/open"));
        auto outcome = std::make_shared<ShiftOutcome>();
        auto opening = followShift(pos().openShiftCounts(counts(), 0, QStringLiteral("morning"), false), outcome);
        QTRY_COMPARE(sandbox::logged("POST", "/api/shifts/open").size(), 1);
        // The provider is disposed but the object lives on until cleanup, so the held reply still
        // returns to a valid object.
        pos().dispose();
        QCOMPARE(sandbox::release("POST", QStringLiteral("/api/shifts/open")), 1);
        // Checks only that the task comes to an end, not whether it reports a failure.
        QTRY_VERIFY(outcome->done);
        QCOMPARE(sandbox::requestLines(), QStringList{"POST /api/shifts/open"});
        QCOMPARE(shiftFailureOf(pos().closeShiftCounts(counts(), 0, QStringLiteral("morning"))),
                 QStringLiteral("Provider đã dispose."));
    }

    void failuresReachTheCallerWithoutReload_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The server's own text wins, from "error" here and from "message" in the payout row. With
        // an empty object the caller gets a fixed text naming the action that failed.
        QTest::newRow("open refused by the server")
            << "/api/shifts/open" << QByteArray(R"({"error":"Ca của Lan đang mở"})") << 409 << "Ca của Lan đang mở";
        QTest::newRow("open without a text") << "/api/shifts/open" << QByteArray("{}") << 500 << "Không mở được ca làm việc";
        QTest::newRow("close without a text") << "/api/shifts/close" << QByteArray("{}") << 500 << "Không kết được ca làm việc";
        QTest::newRow("payout refused")
            << "/api/cash-drawer/expense" << QByteArray(R"({"message":"Két không đủ"})") << 409 << "Két không đủ";
        QTest::newRow("reimbursement without a text")
            << "/api/cash-drawer/reimbursement" << QByteArray("{}") << 500 << "Không ghi được hoàn chi";
    }
    void failuresReachTheCallerWithoutReload()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, message);
        sandbox::scriptReply("POST", path, parseJson(reply), 0, status);
        QString failure;
        if (path.endsWith(QLatin1String("/open")))
            failure = shiftFailureOf(pos().openShiftCounts(counts(), 0, QStringLiteral("morning"), false));
        else if (path.endsWith(QLatin1String("/close")))
            failure = shiftFailureOf(pos().closeShiftCounts(counts(), 0, QStringLiteral("morning")));
        else if (path.endsWith(QLatin1String("/expense")))
            failure = shiftFailureOf(pos().createCashExpense(Json::object()));
        else
            failure = shiftFailureOf(pos().createCashReimbursement(Json::object()));
        QCOMPARE(failure, message);
        // A refused write is not followed by a reload.
        QCOMPARE(sandbox::requestLines(), QStringList{"POST " + path});
        // Nothing was loaded before the write, so a state here could only come from a reload after
        // the failure.
        QVERIFY(!pos().shiftState());
    }

    // ---- Cash drawer

    // Payout and reimbursement bodies reach the server unchanged; each write reloads the shift state
    // and hands back the server's reply; the drawer read shows both.
    void drawerEntries()
    {
        openShiftForReal();
        const Json payout = js(R"({"amount":50000,"occurred_at":"2026-03-02T03:04:05.678Z","counterparty":"Chợ",)"
                               R"("reason":"Mua đá","product":"","invoice_image":"","note":"","idempotency_key":"ce_1_2"})");
        const Json reply = runTask(pos().createCashExpense(payout));
        QCOMPARE(sandbox::requestLines(), (QStringList{"POST /api/cash-drawer/expense", "GET /api/shifts/current"}));
        QCOMPARE(text(sandbox::bodyOf(sandbox::logged("POST", "/api/cash-drawer/expense")[0])), text(payout));
        QCOMPARE(text(reply["entry"]["kind"]), QStringLiteral("expense"));
        // Readable at once, since the task ends only after the shift state has been reloaded.
        QCOMPARE(text(at(pos().shiftReport(), "drawer_expenses")), QStringLiteral("50000"));

        const QString payoutId = text(reply["entry"]["id"]);
        Json back = js(R"({"amount":20000,"occurred_at":"2026-03-02T04:00:00.000Z","counterparty":"","note":"",)"
                       R"("reimburses_entry_ids":[],"idempotency_key":"cr_1_2"})");
        // The server assigns the payout's id, so it can only be filled in at run time.
        back["reimburses_entry_ids"].push_back(sstr(payoutId));
        runTask(pos().createCashReimbursement(back));
        QCOMPARE(text(sandbox::bodyOf(sandbox::logged("POST", "/api/cash-drawer/reimbursement")[0])), text(back));

        const Json drawer = runTask(pos().getCashDrawer());
        QCOMPARE(int(drawer["entries"].size()), 2);
        // 50000 paid out less 20000 paid back leaves 30000 outstanding.
        QCOMPARE(text(drawer["reimbursable_expenses"][0]["outstanding_amount"]), QStringLiteral("30000"));
        // 1000000 at opening, less 50000, plus 20000, makes 970000.
        QCOMPARE(text(drawer["summary"]["expected_cash"]), QStringLiteral("970000"));
    }

    void drawerReadFailureAndOddReply()
    {
        // A successful reply that is not an object reads as an empty one instead of failing.
        sandbox::scriptReply("GET", "/api/cash-drawer/current", js(R"([1,2])"));
        QCOMPARE(text(runTask(pos().getCashDrawer())), QStringLiteral("{}"));
        sandbox::scriptReply("GET", "/api/cash-drawer/current", Json::object(), 0, 500);
        // Unlike loadShift, the drawer read passes its failure on to the caller.
        QCOMPARE(shiftFailureOf(pos().getCashDrawer()), QStringLiteral("Không tải được két tiền"));
    }
};

// Runs the tests under a QCoreApplication: there is an event loop for the network and the
// coroutines, and no display is needed.
QTEST_GUILESS_MAIN(TestPosShift)
#include "tst_pos_shift.moc"
