// ctest-label: integration
// Replies shaped beyond a plain map or list, and the fixed values some bodies must carry, against the
// sandbox: the current shift and its shared read, the menu reads, object-only pages, the device list,
// the catalogue exit, and the receipt check after a payment.
#include "services/api/catalogue_api.h"
#include "services/api/money_api.h"
#include "services/api/pos_api.h"
#include "services/api/printing_api.h"
#include "services/api/retail_api.h"
#include "services/api/self_order_api.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/json_test_util.h"
#include "support/sandbox.h"

#include <QThread>
#include <QtTest/QTest>
#include <qcoro/qcorotask.h>

#include <functional>

namespace {

using testjson::js;

// Compares JSON as text on purpose of precision: 0 and 0.0 are equal as JSON numbers but differ
// once dumped, and the expected texts also pin the order of keys, such as id before expected_cash.
QString shapedDump(const Json &j) { return qstr(j.dump()); }

// Queues one canned reply for a verb and path. The path is given without its query, so "/api/menu"
// also answers a paged menu read. Call it before the operation under test. The defaults are a 200
// status and no delay; a delay holds the reply back so that two calls can overlap.
void scriptReply(const char *method, const char *path, const Json &body, int status = 200, int delayMs = 0)
{
    // These five keys are the sandbox's script format. catalogueExit writes the same format by
    // hand because it also needs "drop", which this helper does not offer.
    sandbox::script({{"method", method}, {"path", path}, {"status", status}, {"body", body}, {"delay_ms", delayMs}});
}

// The logged requests whose path is path, in order.
Json requestsTo(const char *path)
{
    // Starting from an array rather than a null value means that no match gives an empty list
    // whose size is 0.
    Json out = Json::array();
    for (const Json &r : sandbox::requests()) {
        // Compares the whole path and ignores the verb, so a stray request with another verb on
        // the same path is counted too. push_back copies the entry, so the result does not depend
        // on the log staying as it is.
        if (r["path"] == path)
            out.push_back(r);
    }
    return out;
}

} // namespace

// Cases that share one client and one sandbox. A slot with a matching _data slot runs once per row
// of that table. A row usually holds the raw reply and the shaped result as text, so a new reply
// shape needs only a new row.
class TestSellingEndpointsShaping : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first case. The saved wait must be put back by cleanupTestCase,
    // because receiptJobWait is static and outlives this object.
    void initTestCase()
    {
        // One client serves all the cases, so anything it keeps between calls is carried from row
        // to row; only the sandbox is reset.
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), QStringLiteral("sala"), std::nullopt);
        // The receipt check's jobs are scripted here before it starts: no server files them meanwhile.
        m_receiptJobWait = std::exchange(ApiServicePrintingApi::receiptJobWait, std::chrono::milliseconds(0));
    }
    void cleanupTestCase() { ApiServicePrintingApi::receiptJobWait = m_receiptJobWait; }
    // QtTest calls this before each test function and each data row. The request counts depend on
    // it: several cases expect exactly one logged request for /api/shifts/current, a path that
    // other rows have called before them.
    void init() { sandbox::reset(); }

    // ---- current shift

    void currentShift_data()
    {
        // Column names and types must match the QFETCH lines in currentShift, and the values
        // streamed into a row must follow the order of the columns.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected"); // "none" for no open shift
        // The shift says 5 and the report says 0, and 0 wins: a zero is a real amount and must not
        // be taken for a missing one. The key keeps its place after id.
        QTest::newRow("report's expected cash replaces the shift's")
            << R"({"shift":{"id":"S1","expected_cash":5},"report":{"expected_cash":0}})"
            << R"({"id":"S1","expected_cash":0})";
        QTest::newRow("no report") << R"({"shift":{"id":"S1"}})" << R"({"id":"S1"})";
        // A null in the report is no amount, so the shift's own 7 stays instead of being
        // overwritten with null.
        QTest::newRow("expected cash null keeps the shift")
            << R"({"shift":{"id":"S1","expected_cash":7},"report":{"expected_cash":null}})"
            << R"({"id":"S1","expected_cash":7})";
        QTest::newRow("report not an object") << R"({"shift":{"id":"S1"},"report":[1]})" << R"({"id":"S1"})";
        QTest::newRow("shift null") << R"({"shift":null})" << "none";
        // Only an object counts as a shift. The text "S1" gives no shift, just as null does, and
        // in the next row a list is not searched for one.
        QTest::newRow("shift not an object") << R"({"shift":"S1"})" << "none";
        QTest::newRow("array reply") << R"([{"id":"S1"}])" << "none";
    }
    void currentShift()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        scriptReply("GET", "/api/shifts/current", parseJson(reply.toUtf8()));
        auto task = m_api->pos().getCurrentShift();
        const std::optional<Json> shift = runTask(std::move(task));
        // "none" is not valid JSON, so it can never be mistaken for the dump of a real shift.
        QCOMPARE(shift ? shapedDump(*shift) : QStringLiteral("none"), expected);
    }

    // Two different reads of the same path made while the first is still waiting must send one
    // request, yet each must shape the shared reply in its own way.
    void shiftReads_overlap_shareOneRequest()
    {
        // The 300 ms delay keeps the first request open until the second call has joined it.
        // Without the delay the overlap would rest on timing.
        scriptReply("GET", "/api/shifts/current", js(R"({"shift":{"id":"S1"},"open":true})"), 200, 300);
        // A QCoro task starts running when it is created, not when it is awaited. Both tasks are
        // therefore created before either is run; running the first to its end before creating the
        // second would remove the overlap.
        auto state = m_api->pos().getShiftState();
        auto current = m_api->pos().getCurrentShift();
        QCOMPARE(shapedDump(runTask(std::move(state))), QStringLiteral(R"({"shift":{"id":"S1"},"open":true})"));
        const std::optional<Json> shift = runTask(std::move(current));
        // Checked before the dereference below, since reading an empty optional is undefined.
        // QVERIFY2 leaves the function when it fails.
        QVERIFY2(shift.has_value(), "the second caller of a shared read got no shift");
        QCOMPARE(shapedDump(*shift), QStringLiteral(R"({"id":"S1"})"));
        // The results alone would look the same with two requests, so the log is what proves the
        // sharing.
        QCOMPARE(int(requestsTo("/api/shifts/current").size()), 1);
    }

    void shiftReads_overlapFailure_bothCarryTheStartersText()
    {
        // No server text: the message is the error text of the call that sent the request.
        scriptReply("GET", "/api/shifts/current", Json::object(), 500, 300);
        // getCurrentShift goes first here, the reverse of the case above, so it is the one that
        // sends the request and its error text is the one expected from both calls.
        auto current = m_api->pos().getCurrentShift();
        auto state = m_api->pos().getShiftState();
        // Each caller adds its message only if it throws. A caller that wrongly succeeds leaves
        // the list one entry short, and the comparison at the end fails.
        QStringList messages;
        try {
            runTask(std::move(current));
        } catch (const ApiException &e) {
            messages << e.message;
        }
        try {
            // By now the shared request has already failed. The second task must still hold that
            // failure and throw it when it is awaited.
            runTask(std::move(state));
        } catch (const ApiException &e) {
            messages << e.message;
        }
        QCOMPARE(messages, QStringList({QStringLiteral("Failed to load shift"), QStringLiteral("Failed to load shift")}));
        QCOMPARE(int(requestsTo("/api/shifts/current").size()), 1);
    }

    // ---- menu reads

    void menuReads_data()
    {
        // One reply is read through three methods: menu is the result of getMenu, full that of
        // getMenuFull, and dishes the joined ids from getMenuItems.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("dishes"); // ids of the rows getMenuItems gives
        // A bare list is accepted as the items. getMenuFull wraps it in an object with an empty
        // categories list, and the numeric ids 1, 2 and 3 come out of getMenuItems as text.
        QTest::newRow("array of three") << R"([{"id":1},{"id":2},{"id":3}])" << R"([{"id":1},{"id":2},{"id":3}])"
                                        << R"({"categories":[],"items":[{"id":1},{"id":2},{"id":3}]})" << "1,2,3";
        QTest::newRow("object with items") << R"({"categories":[{"id":"c"}],"items":[{"id":1}]})"
                                           << R"([{"id":1}])" << R"({"categories":[{"id":"c"}],"items":[{"id":1}]})"
                                           << "1";
        // getMenu and getMenuFull pass the rows 7 and null through untouched, while getMenuItems
        // skips them and gives only a and b.
        QTest::newRow("rows that are not objects") << R"({"items":[{"id":"a"},7,null,{"id":"b"}]})"
                                                   << R"([{"id":"a"},7,null,{"id":"b"}])"
                                                   << R"({"items":[{"id":"a"},7,null,{"id":"b"}]})" << "a,b";
        // getMenuFull hands an object back as it came and adds no missing lists. The empty
        // categories and items appear only when the reply is not an object, as in the text row
        // below.
        QTest::newRow("object without items") << R"({"version":2})" << "[]" << R"({"version":2})" << "";
        QTest::newRow("items not a list") << R"({"items":{"id":1}})" << "[]" << R"({"items":{"id":1}})" << "";
        QTest::newRow("text reply") << R"("down")" << "[]" << R"({"categories":[],"items":[]})" << "";
    }
    void menuReads()
    {
        QFETCH(QString, reply);
        QFETCH(QString, menu);
        QFETCH(QString, full);
        QFETCH(QString, dishes);
        const Json body = parseJson(reply.toUtf8());
        // One reply is scripted for each of the three reads below. They run one after another,
        // each finished before the next starts.
        for (int i = 0; i < 3; ++i)
            scriptReply("GET", "/api/menu", body);
        auto a = m_api->pos().getMenu();
        QCOMPARE(shapedDump(runTask(std::move(a))), menu);
        auto b = m_api->pos().getMenuFull();
        QCOMPARE(shapedDump(runTask(std::move(b))), full);
        auto c = m_api->pos().getMenuItems();
        QStringList ids;
        for (const MenuItem &item : runTask(std::move(c)))
            ids << item.id;
        // An empty list joins to an empty text, which is what the rows without usable dishes
        // expect.
        QCOMPARE(ids.join(u','), dishes);
    }

    // A menu of thousands of dishes is read into rows on the worker that decoded it, with every dish
    // as a small menu gives it.
    void menuItems_largeMenuReadWhole()
    {
        Json items = Json::array();
        for (int i = 0; i < 2000; ++i) {
            // Each dish carries its index in the id, name and price, so a lost, repeated or
            // misplaced row shows in the checks. The accented text must survive decoding, and each
            // dish has a single modifier.
            items.push_back({{"id", "m-" + std::to_string(i)}, {"name", "Phở bò " + std::to_string(i)},
                             {"sale_price", 45000 + i}, {"modifiers", Json::array({{{"name", "Thêm trứng"}, {"price", 5000}}})}});
        }
        // A null row at the end makes 2001 rows in the reply. It must be skipped, leaving 2000
        // with m-1999 as the last.
        items.push_back(nullptr);
        const Json body = {{"categories", Json::array()}, {"items", items}};
        // Guards the premise of the case: a body below the threshold would not have to be decoded
        // on a worker, and the thread check further down would then mean nothing.
        QVERIFY(body.dump().size() >= size_t(TilloraApiClient::kWorkerDecodeThreshold));
        scriptReply("GET", "/api/menu", body);
        auto reading = m_api->pos().getMenuItems();
        const QList<MenuItem> rows = runTask(std::move(reading));
        QCOMPARE(rows.size(), 2000);
        // Read after the task has finished, when the decode of this reply is the latest one. An
        // equal thread id would mean the large body was decoded on the test's own thread.
        QVERIFY(TilloraApiClient::lastDecodeThread() != QThread::currentThreadId());
        QCOMPARE(rows.last().id, QStringLiteral("m-1999"));
        QCOMPARE(rows.last().name, QStringLiteral("Phở bò 1999"));
        // The last dish has index 1999, so its price is 45000 + 1999 = 46999, given as a real.
        QCOMPARE(rows.last().price, 46999.0);
        QCOMPARE(rows.last().modifiers.size(), 1);
    }

    // Object-only pages fail with a type error, not an ApiException, when the reply is not an object.
    void objectOnlyPages_rejectOtherShapes_data()
    {
        // which picks the method to call and path the endpoint to script, so the two must agree in
        // each row.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("path");
        QTest::newRow("menu page") << 0 << "/api/menu";
        QTest::newRow("SKU page") << 1 << "/api/skus";
    }
    void objectOnlyPages_rejectOtherShapes()
    {
        QFETCH(int, which);
        QFETCH(QString, path);
        const QByteArray p = path.toUtf8();
        // The status is 200, so the server has not failed and the only thing wrong is the shape: a
        // list where an object is needed.
        scriptReply("GET", p.constData(), js(R"([{"id":1}])"));
        bool typeError = false;
        try {
            if (which == 0) {
                auto t = m_api->pos().getMenuPaginated(QString(), 1, QString());
                runTask(std::move(t));
            } else {
                auto t = m_api->retail().getSkusPaginated(40, 1);
                runTask(std::move(t));
            }
        } catch (const ApiException &) {
            // This handler stands before the one for std::runtime_error, so an ApiException cannot
            // be counted as the type error, whatever it derives from.
            QFAIL("an ApiException is for server failures");
        } catch (const std::runtime_error &) {
            typeError = true;
        }
        // Still false if the call returned normally, so accepting the list fails the case as well.
        QVERIFY(typeError);
    }

    // The arguments are 40 rows a page and page 7. The empty body offers no server text, so the
    // message must be the client's own and must end in 7, not in the page size.
    void pageErrorText_carriesThePageNumber()
    {
        scriptReply("GET", "/api/skus", Json::object(), 500);
        try {
            auto t = m_api->retail().getSkusPaginated(40, 7);
            runTask(std::move(t));
            // Reached only if nothing was thrown; without it a call that wrongly succeeds would
            // pass unnoticed.
            QFAIL("no failure");
        } catch (const ApiException &e) {
            QCOMPARE(e.message, QStringLiteral("Không tải được trang sản phẩm 7"));
        }
    }

    // The same barcode is read twice with different replies. An empty list means no product, not
    // an error, while an object comes back unchanged.
    void skuByBarcode_nonObjectIsNone()
    {
        scriptReply("GET", "/api/skus/barcode/893", js("[]"));
        auto a = m_api->retail().getSkuByBarcode(QStringLiteral("893"));
        QVERIFY(!runTask(std::move(a)).has_value());
        scriptReply("GET", "/api/skus/barcode/893", js(R"({"sku":"A"})"));
        auto b = m_api->retail().getSkuByBarcode(QStringLiteral("893"));
        QCOMPARE(shapedDump(runTask(std::move(b)).value()), QStringLiteral(R"({"sku":"A"})"));
    }

    // ---- list and text from a key

    void fromKey_data()
    {
        // which selects the endpoint in fromKey. The rows for 0 to 2 expect a dumped list, and
        // those for 3 and 4 expect plain text.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        // 0 retail carts, 1 bank transactions, 2 print jobs, 3 receipt text, 4 QR upload url
        QTest::newRow("carts") << 0 << R"({"carts":[{"tab":1}]})" << R"([{"tab":1}])";
        QTest::newRow("carts absent") << 0 << R"({"x":1})" << "[]";
        // Carts are read only from under their key, so a bare list gives an empty result. Print
        // jobs differ: the rows for 2 accept both a bare list and one under "jobs".
        QTest::newRow("carts array reply") << 0 << R"([{"tab":1}])" << "[]";
        QTest::newRow("transactions") << 1 << R"({"transactions":[{"id":"B1"}]})" << R"([{"id":"B1"}])";
        QTest::newRow("transactions not a list") << 1 << R"({"transactions":{"id":"B1"}})" << "[]";
        QTest::newRow("jobs array reply") << 2 << R"([{"id":"J1"}])" << R"([{"id":"J1"}])";
        QTest::newRow("jobs under key") << 2 << R"({"jobs":[{"id":"J1"}]})" << R"([{"id":"J1"}])";
        QTest::newRow("jobs otherwise") << 2 << R"({"jobs":"none"})" << "[]";
        QTest::newRow("receipt text") << 3 << R"({"text":"BILL 12"})" << "BILL 12";
        // A reply that is not an object gives an empty text instead of an error, the same result
        // as an upload reply without a url.
        QTest::newRow("receipt text non-object") << 3 << R"(["BILL"])" << "";
        QTest::newRow("QR url") << 4 << R"({"url":"/u/qr.png"})" << "/u/qr.png";
        QTest::newRow("QR without url") << 4 << R"({"ok":true})" << "";
    }
    void fromKey()
    {
        QFETCH(int, which);
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        const Json body = parseJson(reply.toUtf8());
        QString got;
        // Each branch scripts its own path and calls the matching method, and the results meet in
        // got for a single comparison.
        switch (which) {
        case 0: {
            scriptReply("GET", "/api/retail/carts", body);
            auto t = m_api->retail().getRetailCarts();
            got = shapedDump(runTask(std::move(t)));
            break;
        }
        case 1: {
            scriptReply("GET", "/api/payments/bank-transactions", body);
            auto t = m_api->printing().getBankTransactions();
            got = shapedDump(runTask(std::move(t)));
            break;
        }
        case 2: {
            scriptReply("GET", "/api/print/jobs", body);
            auto t = m_api->printing().getPrintJobs();
            got = shapedDump(runTask(std::move(t)));
            break;
        }
        case 3: {
            scriptReply("GET", "/api/orders/O1/receipt/text", body);
            auto t = m_api->pos().getOrderReceiptText(QStringLiteral("O1"));
            // This method returns text already, so it is not dumped; a dump would put quotes
            // around it and break the comparison.
            got = runTask(std::move(t));
            break;
        }
        case 4: {
            scriptReply("POST", "/api/settings/catalogue/qr-upload", body);
            auto t = m_api->catalogue().uploadCatalogueQr(QStringLiteral("aGk="), QStringLiteral("image/png"),
                                                          QStringLiteral("qr.png"));
            got = runTask(std::move(t));
            break;
        }
        }
        QCOMPARE(got, expected);
    }

    void catalogueDevices_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected"); // "fail" for a type error
        // The text and the number between the two objects are skipped, and the order of the kept
        // devices stays.
        QTest::newRow("objects kept, others skipped") << R"({"devices":[{"id":"d1"},"x",2,{"id":"d2"}]})"
                                                      << R"([{"id":"d1"},{"id":"d2"}])";
        QTest::newRow("devices null") << R"({"devices":null})" << "[]";
        QTest::newRow("devices absent") << R"({})" << "[]";
        QTest::newRow("array reply") << R"([{"id":"d1"}])" << "[]";
        // Null and a missing key both mean no devices, but a value of another type is treated as
        // an error. That is the difference from the transactions row in fromKey_data, where an
        // object in place of the list gives an empty list.
        QTest::newRow("devices an object") << R"({"devices":{"id":"d1"}})" << "fail";
    }
    void catalogueDevices()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        scriptReply("GET", "/api/settings/catalogue/devices", parseJson(reply.toUtf8()));
        QString got;
        try {
            auto t = m_api->catalogue().getCatalogueDevices();
            got = shapedDump(runTask(std::move(t)));
        } catch (const std::runtime_error &) {
            // As with "none", the word is not valid JSON and cannot match a real dump.
            got = QStringLiteral("fail");
        }
        QCOMPARE(got, expected);
    }

    void catalogueExit_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("expected");
        QTest::newRow("accepted") << 200 << false << true;
        // A refused PIN, a server error and a lost connection must all come back as false. An
        // exception would escape runTask and fail the row.
        QTest::newRow("wrong PIN") << 401 << false << false;
        QTest::newRow("server error") << 500 << false << false;
        // The scripted status is 200, but the connection is dropped, so the answer must be false
        // even though the script says accepted.
        QTest::newRow("connection lost") << 200 << true << false;
    }
    void catalogueExit()
    {
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(bool, expected);
        // The error text is sent in all rows, even the accepted one, so the result must follow the
        // status and not the presence of an error in the body.
        sandbox::script({{"method", "POST"},
                         {"path", "/api/catalogue/exit"},
                         {"status", status},
                         {"body", {{"error", "Sai mật khẩu"}}},
                         {"drop", drop}});
        auto t = m_api->catalogue().catalogueExit(QStringLiteral("0000"));
        QCOMPARE(runTask(std::move(t)), expected);
    }

    // ---- fixed values inside bodies

    void fixedBodies_data()
    {
        // which selects the call in fixedBodies, path is where it must arrive, and body is the
        // exact text expected, including key order and number kind.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // The amount goes out as 0.0 even when it is zero. Arguments left empty, such as the
        // customer and the vouchers, have no key at all, while selected_combos is sent as an empty
        // list.
        QTest::newRow("manual discount 0 as a real") << 0 << "/api/orders/O1/discount-preview"
                                                     << R"({"manual_discount":0.0,"selected_combos":[]})";
        QTest::newRow("manual discount whole as a real") << 1 << "/api/orders/O1/discount-preview"
                                                         << R"({"manual_discount":15000.0,"selected_combos":["c1"]})";
        QTest::newRow("confirm sends no item ids") << 2 << "/api/orders/O1/confirm" << R"({"item_ids":[]})";
        QTest::newRow("reset sends an empty reason") << 3 << "/api/tables/T1/reset" << R"({"reason":""})";
        QTest::newRow("refund reset always refunds") << 4 << "/api/tables/T1/reset"
                                                     << R"({"reason":"r","refund_paid":true,"security_pin":"9"})";
        // The token is sent as an empty text and not left out; the caller passes only the order
        // and the device.
        QTest::newRow("takeover with empty approval") << 5 << "/api/retail/orders/R1/lease/takeover"
                                                      << R"({"device":"d","approval_token":""})";
        QTest::newRow("approval is for a refund")
            << 6 << "/api/approvals/grant" << R"({"action":"return","target_id":"R1","required_perm":"refund","pin":"1"})";
        QTest::newRow("invoice declined") << 7 << "/api/orders/O1/customer-invoice" << R"({"decision":"decline"})";
        QTest::newRow("kiosk order") << 8 << "/api/orders"
                                     << R"({"table_id":"T1","channel":"dine_in","source":"customer_tablet","items":[]})";
        QTest::newRow("catalogue pays by QR") << 9 << "/api/catalogue/checkout"
                                              << R"({"method":"qr","client_request_id":"q1"})";
        QTest::newRow("exception ignored") << 10 << "/api/money/exceptions/X1/resolve" << R"({"action":"ignore"})";
        QTest::newRow("drawer on the default printer") << 11 << "/api/print/cash-drawer/open" << R"({"printer":""})";
        // The opposite of the discount rows: opening_cash must stay the whole number 500000,
        // without .0, and a false flag must still be sent.
        QTest::newRow("whole money and flags") << 12 << "/api/shifts/open"
                                               << R"({"shift_key":"k","counts":{},"opening_cash":500000,"cash_manual":false})";
        QTest::newRow("tab version whole") << 13 << "/api/retail/cart/2"
                                           << R"({"snapshot":{},"device":"d","expected_version":3})";
    }
    void fixedBodies()
    {
        QFETCH(int, which);
        QFETCH(QString, path);
        QFETCH(QString, body);
        const QByteArray p = path.toUtf8();
        // "*" answers any verb, since this case is about bodies only; the wire test covers the
        // verbs. The empty object is enough of a reply because the results are ignored.
        scriptReply("*", p.constData(), Json::object());
        auto &a = *m_api;
        const auto S = [](const char *s) { return QString::fromUtf8(s); };
        switch (which) {
        // The literal 0 is a whole number here and must still reach the wire as 0.0. The next case
        // does the same with 15000.
        case 0: { auto t = a.pos().orderDiscountPreview(S("O1"), std::nullopt, Json::object(), {}, std::nullopt, 0); runTask(std::move(t)); break; }
        case 1: { auto t = a.pos().orderDiscountPreview(S("O1"), std::nullopt, Json::object(), {S("c1")}, std::nullopt, 15000); runTask(std::move(t)); break; }
        case 2: { auto t = a.pos().confirmOrderItems(S("O1")); runTask(std::move(t)); break; }
        case 3: { auto t = a.pos().resetTable(S("T1")); runTask(std::move(t)); break; }
        case 4: { auto t = a.pos().refundAndResetTable(S("T1"), S("9"), S("r")); runTask(std::move(t)); break; }
        case 5: { auto t = a.retail().takeoverOrderLease(S("R1"), S("d")); runTask(std::move(t)); break; }
        case 6: { auto t = a.retail().grantApproval(S("1"), S("R1")); runTask(std::move(t)); break; }
        case 7: { auto t = a.selfOrder().customerInvoice(S("O1"), false); runTask(std::move(t)); break; }
        // No customer is given, so the expected body has no customer key. channel and source are
        // not arguments: the method fills them in itself.
        case 8: { auto t = a.selfOrder().createOrder(std::nullopt, Json::array(), S("T1")); runTask(std::move(t)); break; }
        case 9: { auto t = a.catalogue().catalogueCheckout(S("q1")); runTask(std::move(t)); break; }
        case 10: { auto t = a.money().resolveMoneyException(S("X1")); runTask(std::move(t)); break; }
        case 11: { auto t = a.pos().openCashDrawer(); runTask(std::move(t)); break; }
        case 12: { auto t = a.pos().openShiftCounts(false, Json::object(), 500000, S("k")); runTask(std::move(t)); break; }
        case 13: { auto t = a.retail().saveRetailCart(2, Json::object(), S("d"), 3); runTask(std::move(t)); break; }
        }
        const Json log = requestsTo(p.constData());
        // Guards the log[0] access below and also fails if an operation sends its request twice.
        QCOMPARE(int(log.size()), 1);
        // Re-dumping the raw text keeps whole numbers apart from reals (0 vs 0.0).
        QCOMPARE(shapedDump(parseJson(QByteArray::fromStdString(log[0]["body"].get<std::string>()))), body);
    }

    // ---- receipt check after a payment

    void forcePrintReceipt_data()
    {
        // A row gives the bill and order to look for, the jobs list, the reply to print-now and
        // the final answer. An empty jobs or printedJob also states that the request must not be
        // made.
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("jobs"); // "" when the jobs list is never read
        QTest::addColumn<QString>("printReply"); // "" when no print-now is expected; "500:" prefix for a failure
        QTest::addColumn<QString>("printedJob"); // the job sent to print-now, "" for none
        QTest::addColumn<QString>("answer"); // "none" for no answer

        const QString failedTitle12 = R"([{"id":"J1","type":"receipt","title":"Bill 12 - Bàn 3","status":"failed"}])";
        // Blanks are trimmed before the check, so both values count as missing. The answer is
        // given without any request being sent.
        QTest::newRow("no bill and no order") << "  " << " " << "" << "" << "" << "Thiếu mã bill để tìm lệnh in";
        QTest::newRow("title names the bill, payload does not")
            << " 12 " << "" << failedTitle12 << R"({"status":"queued"})" << "J1" << "none";
        // J120 comes first and its title names bill 12, but its payload says 120. J12 has no bill
        // in its title but its payload says 12, so it must win over the earlier title match.
        QTest::newRow("payload match wins over an earlier title match")
            << "12" << ""
            << R"([{"id":"J120","type":"receipt","title":"Bill 12","payload":{"bill_no":"120"},"status":"failed"},
                  {"id":"J12","type":"receipt","title":"Hóa đơn","payload":{"bill_no":"12"},"status":"failed"}])"
            << R"({"status":"printing"})" << "J12" << "none";
        // 12 is the beginning of 120, so a plain search of the title would print another
        // customer's bill. The number must match as a whole.
        QTest::newRow("bill 12 never prints bill 120")
            << "12" << "" << R"([{"id":"J120","type":"receipt","title":"Bill 120 - Bàn 3","status":"failed"}])" << ""
            << "" << "Không thấy lệnh in bill vừa thanh toán";
        QTest::newRow("order id in the payload")
            << "" << "O7" << R"([{"id":"J7","type":"receipt","payload":{"order_id":"O7"},"status":"failed"}])"
            << R"({"status":"printed"})" << "J7" << "none";
        // The payload has neither bill_no nor order_id. number is 99 and does not match, but id is
        // O8, the order looked for, so the job is still found.
        QTest::newRow("number and id as payload fallbacks")
            << "" << "O8" << R"([{"id":"J8","type":"receipt","payload":{"number":"99","id":"O8"},"status":"failed"}])"
            << R"({"status":"queued"})" << "J8" << "none";
        QTest::newRow("kitchen ticket with the bill in its title is not a receipt")
            << "12" << "" << R"([{"id":"K1","type":"kitchen","title":"Bill 12","status":"failed"}])" << "" << ""
            << "Không thấy lệnh in bill vừa thanh toán";
        // The job is found but its status is already printed, so no print-now is sent and there is
        // no problem to report.
        QTest::newRow("already printed needs nothing")
            << "12" << "" << R"([{"id":"J1","type":"receipt","payload":{"bill_no":"12"},"status":"printed"}])" << ""
            << "" << "none";
        QTest::newRow("job without id") << "12" << ""
                                        << R"([{"type":"receipt","payload":{"bill_no":"12"},"status":"failed"}])" << ""
                                        << "" << "Lệnh in thiếu ID";
        // The request itself succeeds with a 200, so the failure must be read from the status
        // inside the reply, and its error becomes the answer.
        QTest::newRow("print-now fails again with a reason")
            << "12" << "" << failedTitle12 << R"({"status":"failed","error":"Máy in hết giấy"})" << "J1"
            << "Máy in hết giấy";
        QTest::newRow("print-now fails again without a reason")
            << "12" << "" << failedTitle12 << R"({"status":"failed"})" << "J1" << "Chưa in được bill";
        // Here the request fails with a 500. The failure must become an answer instead of an
        // exception, and the leading "Exception: " must be cut from its text.
        QTest::newRow("print-now request fails")
            << "12" << "" << failedTitle12 << R"(500:{"error":"Exception: Máy in mất kết nối"})" << "J1"
            << "Máy in mất kết nối";
    }
    void forcePrintReceipt()
    {
        QFETCH(QString, bill);
        QFETCH(QString, order);
        QFETCH(QString, jobs);
        QFETCH(QString, printReply);
        QFETCH(QString, printedJob);
        QFETCH(QString, answer);
        // Scripted only when the row expects the list to be read; the comparison of paths at the
        // end catches a read that was not expected.
        if (!jobs.isEmpty())
            scriptReply("GET", "/api/print/jobs", parseJson(jobs.toUtf8()));
        if (!printedJob.isEmpty()) {
            const QByteArray path = ("/api/print/jobs/" + printedJob + "/print").toUtf8();
            // The prefix is four characters long, so mid(4) leaves the JSON: "500:{...}" becomes
            // "{...}" and is sent with status 500.
            const bool fails = printReply.startsWith(QLatin1String("500:"));
            scriptReply("POST", path.constData(), parseJson((fails ? printReply.mid(4) : printReply).toUtf8()),
                        fails ? 500 : 200);
        }

        auto t = m_api->printing().forcePrintReceiptJob(bill, order);
        const std::optional<QString> got = runTask(std::move(t));
        QCOMPARE(got.value_or(QStringLiteral("none")), answer);

        // The whole log is compared in order, verbs included, so printing the wrong job, printing
        // twice or reading the list needlessly fails the row even if the answer is right.
        QStringList paths;
        for (const Json &r : sandbox::requests())
            paths << qstr(r["method"].get<std::string>()) + QLatin1Char(' ') + qstr(r["path"].get<std::string>());
        QStringList expected;
        if (!jobs.isEmpty())
            expected << QStringLiteral("GET /api/print/jobs");
        if (!printedJob.isEmpty())
            expected << QStringLiteral("POST /api/print/jobs/") + printedJob + QStringLiteral("/print");
        QCOMPARE(paths, expected);
    }

    // Unlike a failed print-now, which becomes the answer, a failure to read the jobs list reaches
    // the caller as an ApiException with the server's own text.
    void forcePrintReceipt_jobsListFailureEscapes()
    {
        scriptReply("GET", "/api/print/jobs", js(R"({"error":"Máy chủ bận"})"), 503);
        bool failed = false;
        try {
            auto t = m_api->printing().forcePrintReceiptJob(QStringLiteral("12"), QString());
            runTask(std::move(t));
        } catch (const ApiException &e) {
            failed = true;
            QCOMPARE(e.message, QStringLiteral("Máy chủ bận"));
        }
        // Without this flag a call that returned an ordinary answer would pass, because the
        // message is checked only inside the handler.
        QVERIFY(failed);
    }

private:
    std::unique_ptr<ApiService> m_api;
    // Holds the client's wait between initTestCase and cleanupTestCase. It is zero until then.
    std::chrono::milliseconds m_receiptJobWait{};
};

// Supplies a main with a QCoreApplication, so an event loop is available without a display. The
// moc file is included after it because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestSellingEndpointsShaping)
#include "tst_selling_endpoints_shaping.moc"
