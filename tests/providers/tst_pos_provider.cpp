// ctest-label: integration
// The table-service order state against the sandbox: the serial save queue, the save request and the
// merge of its reply, late replies, discount previews, the kitchen flow, cancellation and the table
// operations. Request bodies are read back from the sandbox's request log; replies that a test depends
// on are scripted through its control API.
#include "providers/pos_provider.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "services/system_log.h"
#include "support/run_task.h"
#include "support/json_test_util.h"
#include "support/sandbox.h"
#include "utils/json_read.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

using testjson::js;
using testjson::text;
using testjson::keysOf;

// "METHOD path" of every logged request but the floor reads, oldest first.
QStringList writesAndOrderReads()
{
    QStringList out;
    for (const Json &r : sandbox::requests()) {
        const QString line = text(r["method"]) + QLatin1Char(' ') + text(r["path"]);
        if (line != QLatin1String("GET /api/tables"))
            out << line;
    }
    return out;
}

MenuItem dish(const QString &id, const QString &name, double price = 30000)
{
    MenuItem m;
    m.id = id;
    m.name = name;
    m.price = price;
    return m;
}

TableModel table(const QString &id, const QString &orderId = {})
{
    TableModel t;
    t.id = id;
    t.code = id;
    if (!orderId.isEmpty())
        t.orderId = orderId;
    return t;
}

QStringList idsOf(const PosProvider &pos)
{
    QStringList ids;
    for (const CartItemPtr &line : pos.cart())
        ids << line->id;
    return ids;
}

// Where a task ended: still running, done, or failed with a message.
struct Outcome {
    bool done = false;
    QString failure;
};

// Follows a task without blocking, so a caller that never completes shows as a failed QTRY_ rather
// than a hung test.
QCoro::Task<> follow(QCoro::Task<> task, std::shared_ptr<Outcome> outcome)
{
    try {
        co_await std::move(task);
    } catch (const ApiException &e) {
        outcome->failure = e.message;
    }
    outcome->done = true;
}

QString failureOf(QCoro::Task<> task)
{
    try {
        runTask(std::move(task));
    } catch (const ApiException &e) {
        return e.message;
    }
    return QStringLiteral("<no failure>");
}

} // namespace

class TestPosProvider : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<PosProvider> m_pos;
    const MenuItem m_tea = dish(QStringLiteral("tea"), QStringLiteral("Trà đào"));
    const MenuItem m_coffee = dish(QStringLiteral("cf"), QStringLiteral("Cà phê"), 25000);
    const MenuItem m_bread = dish(QStringLiteral("bm"), QStringLiteral("Bánh mì"), 20000);

    PosProvider &pos() { return *m_pos; }

    // Opens a table without an order and forgets what reached the server so far.
    void openTable(const QString &id = QStringLiteral("T1"))
    {
        runTask(pos().selectTable(table(id)));
        sandbox::clearRequests();
    }

    bool arrived(const char *method, const QString &path, int count = 1)
    {
        return sandbox::logged(method, path).size() >= count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Requests made inside a flow carry its correlation id, as start-up wires it.
        ApiHooks::correlationId = [] { return SystemLog::currentCorrelationId(); };
    }

    void init()
    {
        sandbox::reset();
        const Json login = {{"username", "thungan.lan"}, {"pin", "1357"}, {"branch_id", "sala"}};
        const sandbox::Reply signedIn = sandbox::request("POST", QStringLiteral("/api/login"), login);
        QCOMPARE(signedIn.status, 200);
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), QStringLiteral("sala"),
                                             qstr(signedIn.json["token"].get<std::string>()));
        m_pos = std::make_unique<PosProvider>(m_api.get());
        sandbox::clearRequests();
    }

    void cleanup()
    {
        m_pos.reset();
        m_api.reset();
    }

    // ---- The queue

    // Three quick additions while a save runs: the first save, then exactly one more pass with the
    // lines added meanwhile; every caller completes. A line in the running save never grows.
    void threeQuickAdditionsMakeTwoPasses()
    {
        openTable();
        sandbox::scriptReply("POST", "/api/orders", js(R"({"id":"O1","bill_no":"B001","items":[
            {"id":"L1","menu_item_id":"tea","qty":1,"note":"","mods":[],"status":"pending_confirm"}]})"), 300);
        sandbox::scriptReply("POST", "/api/orders", js(R"({"id":"O1","bill_no":"B001","items":[
            {"id":"L1","menu_item_id":"tea","qty":1,"status":"pending_confirm"},
            {"id":"L2","menu_item_id":"tea","qty":2,"note":"","mods":[],"status":"pending_confirm"}]})"));
        QSignalSpy submitting(&pos(), &PosProvider::submittingChanged);

        const auto first = pos().addToCart(m_tea);
        auto s1 = pos().submitOrder();
        QVERIFY(pos().isSubmitting());
        const auto second = pos().addToCart(m_tea);
        QVERIFY(second != first); // the first line is being sent
        auto s2 = pos().submitOrder();
        QCOMPARE(pos().addToCart(m_tea), second);
        auto s3 = pos().submitOrder();
        runTask(std::move(s3));
        runTask(std::move(s2));
        runTask(std::move(s1));

        const QList<Json> posts = sandbox::logged("POST", "/api/orders");
        QCOMPARE(posts.size(), 2);
        QCOMPARE(keysOf(posts[0]["json"]), (QStringList{"table_id", "source", "items"}));
        QCOMPARE(text(posts[0]["json"]["table_id"]), QStringLiteral("T1"));
        QCOMPARE(text(posts[0]["json"]["source"]), QStringLiteral("cashier"));
        QCOMPARE(text(posts[0]["json"]["items"]),
                 QStringLiteral(R"([{"menu_item_id":"tea","qty":1,"note":"","mods":[]}])"));
        QCOMPARE(keysOf(posts[1]["json"]), (QStringList{"id", "table_id", "source", "items"}));
        QCOMPARE(text(posts[1]["json"]["id"]), QStringLiteral("O1"));
        QCOMPARE(text(posts[1]["json"]["items"]),
                 QStringLiteral(R"([{"menu_item_id":"tea","qty":2,"note":"","mods":[]}])"));

        QCOMPARE(idsOf(pos()), (QStringList{"L1", "L2"}));
        QCOMPARE(pos().cartLine(0)->status, QStringLiteral("pending_confirm"));
        QCOMPARE(pos().activeBillNo().value_or(QString()), QStringLiteral("B001"));
        QVERIFY(!pos().isSubmitting());
        QCOMPARE(submitting.count(), 2);
    }

    // A failed pass fails its first caller and everyone who joined it; nothing hangs, and the lines
    // stay unsaved for the next save.
    void failureReachesJoiners()
    {
        openTable();
        sandbox::scriptReply("POST", "/api/orders", js(R"({"error":"Máy chủ đang bận"})"), 300, 503);
        pos().addToCart(m_tea);
        auto s1 = pos().submitOrder();
        pos().addToCart(m_coffee);
        auto s2 = pos().submitOrder();
        auto s3 = pos().submitOrder();
        QList<std::shared_ptr<Outcome>> outcomes;
        std::vector<QCoro::Task<>> followers;
        for (QCoro::Task<> *task : {&s1, &s2, &s3}) {
            outcomes.append(std::make_shared<Outcome>());
            followers.push_back(follow(std::move(*task), outcomes.last()));
        }
        for (const auto &outcome : std::as_const(outcomes)) {
            QTRY_VERIFY(outcome->done);
            QCOMPARE(outcome->failure, QStringLiteral("Máy chủ đang bận"));
        }
        QCOMPARE(sandbox::logged("POST", "/api/orders").size(), 1);
        QVERIFY(!pos().isSubmitting());
        QCOMPARE(idsOf(pos()), (QStringList{"", ""}));

        sandbox::scriptReply("POST", "/api/orders", js(R"({"id":"O1","items":[
            {"id":"L1","menu_item_id":"tea","qty":1,"note":""},{"id":"L2","menu_item_id":"cf","qty":1,"note":""}]})"));
        runTask(pos().submitOrder());
        const QList<Json> posts = sandbox::logged("POST", "/api/orders");
        QCOMPARE(posts.size(), 2);
        QCOMPARE(int(posts[1]["json"]["items"].size()), 2);
        QCOMPARE(idsOf(pos()), (QStringList{"L1", "L2"}));
    }

    void skippedItems_data()
    {
        QTest::addColumn<QByteArray>("skipped");
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("notice"); // "" for none
        const QByteArray n1 = R"({"id":"n1","menu_item_id":"cf","qty":1,"note":""})";
        const QByteArray n2 = R"({"id":"n2","menu_item_id":"bm","qty":1,"note":""})";
        const QByteArray n3 = R"({"id":"n3","menu_item_id":"tea","qty":1,"note":""})";
        QTest::newRow("second refused with a reason")
            << QByteArray(R"([{"index":1,"reason":"Hết bánh"}])") << "[" + n1 + "," + n3 + "]"
            << QStringList{"n1", "n3"} << "Hết bánh";
        QTest::newRow("no reason names the dish")
            << QByteArray(R"([{"index":"1"}])") << "[" + n1 + "," + n3 + "]" << QStringList{"n1", "n3"} << "Bánh mì";
        QTest::newRow("two refused") << QByteArray(R"([{"index":0,"reason":"Hết cà phê"},{"index":2}])")
                                     << "[" + n2 + "]" << QStringList{"n2"} << "Hết cà phê; Trà đào";
        QTest::newRow("unreadable entries ignored")
            << QByteArray(R"([{"index":3},{"index":"x"},"junk",{"reason":"?"}])") << "[" + n1 + "," + n2 + "," + n3 + "]"
            << QStringList{"n1", "n2", "n3"} << "";
    }
    void skippedItems()
    {
        QFETCH(QByteArray, skipped);
        QFETCH(QByteArray, items);
        QFETCH(QStringList, ids);
        QFETCH(QString, notice);
        openTable();
        Json reply = Json::object();
        reply["id"] = "O1";
        reply["skipped_items"] = parseJson(skipped);
        reply["items"] = parseJson(items);
        sandbox::scriptReply("POST", "/api/orders", reply);
        QSignalSpy notices(&pos(), &PosProvider::linesNotSaved);
        pos().addToCart(m_coffee);
        pos().addToCart(m_bread);
        pos().addToCart(m_tea);
        runTask(pos().submitOrder());
        QCOMPARE(idsOf(pos()), ids);
        QCOMPARE(notices.count(), notice.isEmpty() ? 0 : 1);
        if (!notice.isEmpty()) {
            QCOMPARE(notices[0][0].toString(), QStringLiteral("Không lưu được một số món"));
            QCOMPARE(notices[0][1].toString(), notice);
        }
        // Everything the server kept was claimed: no reload of the order.
        QCOMPARE(sandbox::logged("GET", "/api/orders/O1").size(), 0);
    }

    void replyWithoutIdClearsTheOrder()
    {
        openTable();
        pos()._applyOrderDetails(js(R"({"id":"O1","bill_no":"B7","items":[]})"));
        sandbox::scriptReply("POST", "/api/orders", js(R"({"items":[{"id":"L1","menu_item_id":"tea","qty":1,"note":""}]})"));
        pos().addToCart(m_tea);
        runTask(pos().submitOrder());
        QCOMPARE(text(sandbox::logged("POST", "/api/orders")[0]["json"]["id"]), QStringLiteral("O1"));
        QVERIFY(!pos().activeOrderId());
        QVERIFY(!pos().activeBillNo());
        QCOMPARE(idsOf(pos()), QStringList{"L1"});
    }

    // Nothing unsaved: no request, not even the floor; no table: nothing at all.
    void nothingToSaveSendsNothing()
    {
        runTask(pos().submitOrder());
        pos().addToCart(m_tea);
        runTask(pos().submitOrder()); // no table selected
        openTable();
        pos()._applyOrderDetails(js(R"({"id":"O1","items":[{"id":"L1","menu_item_id":"tea","qty":1}]})"));
        QSignalSpy submitting(&pos(), &PosProvider::submittingChanged);
        runTask(pos().submitOrder());
        QCOMPARE(submitting.count(), 2);
        QCOMPARE(int(sandbox::requests().size()), 0);
    }

    // ---- Replies that arrive late

    // Table A's order arrives after table B was opened: B's bill stays B's, and B's next save does not
    // edit A's order.
    void lateOrderReplyIsDropped()
    {
        sandbox::scriptReply("GET", "/api/orders/OA", js(R"({"id":"OA","bill_no":"A1","discount":5000,
            "items":[{"id":"LA","menu_item_id":"tea","qty":3,"unit_price":30000}]})"), 400);
        auto openA = pos().selectTable(table(QStringLiteral("TA"), QStringLiteral("OA")));
        QTRY_VERIFY(arrived("GET", "/api/orders/OA"));
        runTask(pos().selectTable(table(QStringLiteral("TB"))));
        runTask(std::move(openA));
        QCOMPARE(pos().selectedTable()->id, QStringLiteral("TB"));
        QCOMPARE(pos().cartCount(), 0);
        QVERIFY(!pos().activeOrderId());
        QCOMPARE(pos().discount(), 0.0);

        sandbox::scriptReply("POST", "/api/orders", js(R"({"id":"OB","items":[{"id":"LB","menu_item_id":"cf","qty":1}]})"));
        pos().addToCart(m_coffee);
        runTask(pos().submitOrder());
        const Json body = sandbox::logged("POST", "/api/orders")[0]["json"];
        QVERIFY(!body.contains("id"));
        QCOMPARE(text(body["table_id"]), QStringLiteral("TB"));
    }

    // A dish tapped while the table's order loads is saved onto that order, not onto a second one,
    // and stays in the bill when the order arrives.
    void saveWaitsForTheTablesOrder()
    {
        sandbox::scriptReply("GET", "/api/orders/OA", js(R"({"id":"OA","items":[
            {"id":"LA","menu_item_id":"tea","qty":1,"unit_price":30000,"status":"sent"}]})"), 300);
        sandbox::scriptReply("POST", "/api/orders", js(R"({"id":"OA","items":[
            {"id":"LA","menu_item_id":"tea","qty":1,"status":"sent"},
            {"id":"LC","menu_item_id":"cf","qty":1,"note":"","status":"pending_confirm"}]})"));
        auto open = pos().selectTable(table(QStringLiteral("TA"), QStringLiteral("OA")));
        pos().addToCart(m_coffee);
        runTask(pos().submitOrder());
        runTask(std::move(open));
        QCOMPARE(text(sandbox::logged("POST", "/api/orders")[0]["json"]["id"]), QStringLiteral("OA"));
        QCOMPARE(idsOf(pos()), (QStringList{"LA", "LC"}));
    }

    // ---- Pairing the reply's new lines with the sent ones

    void pairsNewLinesByContent_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QByteArray>("reloaded"); // the order read again; empty when none is expected
        QTest::addColumn<QStringList>("claimed"); // cart row = id, as the reply was merged
        QTest::addColumn<QStringList>("ids");     // the bill in the end
        QTest::newRow("reply in another order")
            << QByteArray(R"([{"id":"n3","menu_item_id":"tea","qty":1,"mods":[{"name":"Nóng","price":0}]},
                            {"id":"n2","sku_id":"sku-nuoc","qty":2,"note":""},
                            {"id":"n1","menu_item_id":"tea","qty":1,"note":"ít đá"}])")
            << QByteArray() << QStringList{"0=n1", "1=n2", "2=n3"} << QStringList{"n1", "n2", "n3"};
        // By position, the other device's line would have given its id to our first line.
        QTest::newRow("another device's line in between")
            << QByteArray(R"([{"id":"d1","menu_item_id":"tea","qty":1,"note":"không đường"},
                            {"id":"n1","menu_item_id":"tea","qty":1,"note":"ít đá"},
                            {"id":"n2","sku_id":"sku-nuoc","qty":2},
                            {"id":"n3","menu_item_id":"tea","qty":1,"mods":[{"name":"Nóng"}]}])")
            << QByteArray(R"({"id":"O1","items":[
                            {"id":"d1","menu_item_id":"tea","qty":1,"note":"không đường","unit_price":30000},
                            {"id":"n1","menu_item_id":"tea","qty":1,"note":"ít đá","unit_price":30000},
                            {"id":"n2","sku_id":"sku-nuoc","name":"Nước suối","qty":2,"unit_price":10000},
                            {"id":"n3","menu_item_id":"tea","qty":1,"unit_price":35000,
                             "mods":[{"name":"Nóng","price":5000}]}]})")
            << QStringList{"0=n1", "1=n2", "2=n3"} << QStringList{"d1", "n1", "n2", "n3"};
        // The server folded our third line into a line it already had: sending it again would put it
        // on the bill twice, so the order itself is read.
        QTest::newRow("a sent line without a partner")
            << QByteArray(R"([{"id":"n1","menu_item_id":"tea","qty":1,"note":"ít đá"},
                            {"id":"n2","sku_id":"sku-nuoc","qty":2}])")
            << QByteArray(R"({"id":"O1","items":[
                            {"id":"n0","menu_item_id":"tea","qty":2,"unit_price":35000,
                             "mods":[{"name":"Nóng","price":5000}]},
                            {"id":"n1","menu_item_id":"tea","qty":1,"note":"ít đá","unit_price":30000},
                            {"id":"n2","sku_id":"sku-nuoc","name":"Nước suối","qty":2,"unit_price":10000}]})")
            << QStringList{"0=n1", "1=n2"} << QStringList{"n0", "n1", "n2"};
    }
    void pairsNewLinesByContent()
    {
        QFETCH(QByteArray, items);
        QFETCH(QByteArray, reloaded);
        QFETCH(QStringList, claimed);
        QFETCH(QStringList, ids);
        openTable();
        Json reply = Json::object();
        reply["id"] = "O1";
        reply["items"] = parseJson(items);
        sandbox::scriptReply("POST", "/api/orders", reply);
        if (!reloaded.isEmpty())
            sandbox::scriptReply("GET", "/api/orders/O1", parseJson(reloaded));

        pos().addToCart(m_tea, {}, QStringLiteral("ít đá"));
        MenuItem water = dish(QStringLiteral("sku-nuoc"), QStringLiteral("Nước suối"), 10000);
        water.isRetail = true;
        pos().updateQty(pos().addToCart(water), 2);
        pos().addToCart(m_tea, {Modifier{QStringLiteral("Nóng"), 5000}});
        QStringList seen;
        connect(&pos(), &PosProvider::cartLineChanged, this,
                [&](int row) { seen << QString::number(row) + QLatin1Char('=') + pos().cartLine(row)->id; });
        runTask(pos().submitOrder());

        QCOMPARE(seen, claimed);
        QCOMPARE(sandbox::logged("GET", "/api/orders/O1").size(), reloaded.isEmpty() ? 0 : 1);
        QCOMPARE(idsOf(pos()), ids);
    }

    // A save whose reply cannot be told apart reloads the order, and the line tapped meanwhile survives
    // the reload and goes out with the next pass.
    void reloadAfterSaveKeepsLinesAddedMeanwhile()
    {
        openTable();
        sandbox::scriptReply("POST", "/api/orders", js(R"({"id":"O1","items":[
            {"id":"d1","menu_item_id":"bm","qty":1,"note":""},{"id":"n1","menu_item_id":"tea","qty":1,"note":""}]})"), 300);
        sandbox::scriptReply("GET", "/api/orders/O1", js(R"({"id":"O1","items":[
            {"id":"d1","menu_item_id":"bm","qty":1,"unit_price":20000},{"id":"n1","menu_item_id":"tea","qty":1,"unit_price":30000}]})"));
        sandbox::scriptReply("POST", "/api/orders", js(R"({"id":"O1","items":[
            {"id":"d1","menu_item_id":"bm","qty":1},{"id":"n1","menu_item_id":"tea","qty":1},
            {"id":"n2","menu_item_id":"cf","qty":1,"note":""}]})"));
        pos().addToCart(m_tea);
        auto s1 = pos().submitOrder();
        pos().addToCart(m_coffee);
        auto s2 = pos().submitOrder();
        runTask(std::move(s2));
        runTask(std::move(s1));
        QCOMPARE(writesAndOrderReads(), (QStringList{"POST /api/orders", "GET /api/orders/O1", "POST /api/orders"}));
        QCOMPARE(text(sandbox::logged("POST", "/api/orders")[1]["json"]["items"]),
                 QStringLiteral(R"([{"menu_item_id":"cf","qty":1,"note":"","mods":[]}])"));
        QCOMPARE(idsOf(pos()), (QStringList{"d1", "n1", "n2"}));
    }

    // ---- Discount previews

    // Overlapping previews: the newest request's reply wins even when an older one arrives last.
    void stalePreviewIsDropped()
    {
        pos()._applyOrderDetails(js(R"({"id":"O1","items":[{"id":"L1","menu_item_id":"tea","qty":1,"unit_price":30000}]})"));
        sandbox::scriptReply("POST", "/api/orders/O1/discount-preview", js(R"({"total":111,"discount":1})"), 400);
        sandbox::scriptReply("POST", "/api/orders/O1/discount-preview", js(R"({"total":222,"discount":2})"));
        auto older = pos().refreshDiscountPreview();
        QVERIFY(pos().isPreviewingDiscount());
        QTRY_VERIFY(arrived("POST", "/api/orders/O1/discount-preview"));
        runTask(pos().refreshDiscountPreview());
        QCOMPARE(pos().displayTotal(), 222.0);
        QVERIFY(!pos().isPreviewingDiscount());
        runTask(std::move(older));
        QCOMPARE(pos().displayTotal(), 222.0);
        QCOMPARE(pos().displayDiscount(), 2.0);
    }

    void previewReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<double>("displayTotal");
        QTest::addColumn<double>("displayDiscount");
        QTest::addColumn<bool>("held");
        // The local figures: 60 000 less 5 000.
        QTest::newRow("numbers") << 200 << QByteArray(R"({"total":47000,"discount":13000})") << 47000.0 << 13000.0 << true;
        QTest::newRow("total as text") << 200 << QByteArray(R"({"total":"47000","discount":null})") << 55000.0 << 5000.0
                                       << true;
        QTest::newRow("failure") << 500 << QByteArray(R"({"error":"Lỗi"})") << 55000.0 << 5000.0 << false;
    }
    void previewReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(double, displayTotal);
        QFETCH(double, displayDiscount);
        QFETCH(bool, held);
        pos()._applyOrderDetails(js(R"({"id":"O1","discount":5000,"customer":{"name":"Lan"},
            "items":[{"id":"L1","menu_item_id":"tea","qty":2,"unit_price":30000}]})"));
        sandbox::scriptReply("POST", "/api/orders/O1/discount-preview", parseJson(reply), 0, status);
        runTask(pos().refreshDiscountPreview());
        QCOMPARE(pos().cartTotal(), 55000.0);
        QCOMPARE(pos().displayTotal(), displayTotal);
        QCOMPARE(pos().displayDiscount(), displayDiscount);
        QCOMPARE(pos().discountPreview().has_value(), held);
        // As written on the wire: the discount stays a real number.
        const Json sent = sandbox::logged("POST", "/api/orders/O1/discount-preview")[0];
        QCOMPARE(text(sent["body"]), QStringLiteral(R"({"manual_discount":5000.0,"customer":{"name":"Lan"},"selected_combos":[]})"));
    }

    // The cashier's customer or discount, picked while an order read is on its way (the table's order
    // loading, or a read after a change elsewhere), stays when that read lands, and the next preview
    // puts it on the order. Once there, the server's value holds again; another table drops a choice
    // that never got there.
    void aChoiceNotSavedOutlivesAnOrderRead_data()
    {
        QTest::addColumn<bool>("customer"); // else the discount
        QTest::addColumn<QString>("read");
        for (const bool customer : {true, false}) {
            const char *what = customer ? "customer" : "discount";
            // The table's order load; a read of the open bill that lands before the choice is priced
            // onto the order, or after (it left before the choice was made).
            for (const char *read : {"opening", "read first", "priced first"})
                QTest::addRow("%s, %s", what, read) << customer << QString::fromLatin1(read);
        }
    }
    void aChoiceNotSavedOutlivesAnOrderRead()
    {
        QFETCH(bool, customer);
        QFETCH(QString, read);
        runTask(pos().loadMenu());
        runTask(pos().loadFloor());
        const auto seated = [&](const char *id) {
            for (const TableModel &t : pos().tables()) {
                if (t.id == QLatin1String(id))
                    return t;
            }
            qFatal("seeded table %s missing", id);
            return TableModel();
        };
        runTask(pos().selectTable(seated("t-a1")));
        for (const MenuItem &m : pos().menuItems()) {
            if (m.id == u"m-cf-den")
                pos().addToCart(m);
        }
        runTask(pos().submitOrder());
        QVERIFY(pos().activeOrderId());
        const QString orderId = *pos().activeOrderId();
        const QString orderPath = QStringLiteral("/api/orders/") + orderId;
        const QString previewPath = orderPath + QStringLiteral("/discount-preview");
        sandbox::clearRequests();

        const Json member = {{"id", "c-thu-ha"}, {"name", "Phạm Thu Hà"}};
        const auto choose = [&] {
            if (customer)
                pos().setCustomer(member);
            else
                pos().setDiscount(5000);
        };
        // The bill shows this customer (by id) or discount.
        const auto shows = [&](const std::optional<Json> &who, double discount) {
            if (!customer)
                return pos().discount() == discount;
            const auto &c = pos().customer();
            return who ? c && at(*c, "id") == at(*who, "id") : !c;
        };
        const auto server = [&] { return runTask(m_api->pos().getOrder(orderId)); };
        const auto serverHolds = [&](const std::optional<Json> &who, double discount) {
            const Json order = server();
            if (!customer)
                return at(order, "discount").is_number() && at(order, "discount").get<double>() == discount;
            const Json &c = at(order, "customer");
            return who ? c.is_object() && at(c, "id") == at(*who, "id") : !c.is_object();
        };

        if (read == u"opening") {
            sandbox::hold("GET", orderPath);
            auto open = pos().selectTable(seated("t-a1"));
            QTRY_VERIFY(arrived("GET", orderPath));
            choose(); // no order to price it on yet
            QCOMPARE(sandbox::release("GET", orderPath), 1);
            runTask(std::move(open));
            QVERIFY(shows(member, 5000));
            // Priced as soon as the order is known.
            QTRY_VERIFY(arrived("POST", previewPath));
            QTRY_VERIFY(!pos().isPreviewingDiscount());
        } else if (read == u"read first") {
            sandbox::hold("GET", orderPath);
            sandbox::hold("POST", previewPath);
            auto reading = pos().refreshActiveOrder(false);
            QTRY_VERIFY(arrived("GET", orderPath));
            choose();
            QTRY_VERIFY(arrived("POST", previewPath));
            QCOMPARE(sandbox::release("GET", orderPath), 1);
            runTask(std::move(reading));
            QVERIFY(shows(member, 5000));
            QCOMPARE(sandbox::release("POST", previewPath), 1);
            QTRY_VERIFY(!pos().isPreviewingDiscount());
        } else {
            // The order as it was when the read left.
            const Json before = server();
            sandbox::clearRequests();
            sandbox::script({{"method", "GET"}, {"path", sstr(orderPath)}, {"hold", true}, {"body", before}});
            auto reading = pos().refreshActiveOrder(false);
            QTRY_VERIFY(arrived("GET", orderPath));
            choose();
            QTRY_VERIFY(arrived("POST", previewPath));
            QTRY_VERIFY(!pos().isPreviewingDiscount());
            QCOMPARE(sandbox::release("GET", orderPath), 1);
            runTask(std::move(reading));
            QVERIFY(shows(member, 5000));
        }
        QVERIFY(serverHolds(member, 5000));
        runTask(pos().refreshActiveOrder(false));
        QVERIFY(shows(member, 5000));

        // Another till changes it: saved, the cashier's choice gives way to the server's.
        const Json other = {{"id", "c-minh-quan"}, {"name", "Lê Minh Quân"}};
        runTask(m_api->pos().orderDiscountPreview(orderId, other, Json::object(), {}, std::nullopt, 7000));
        runTask(pos().refreshActiveOrder(false));
        QVERIFY(shows(other, 7000));

        // A choice that never reached the order goes with its table.
        sandbox::scriptReply("POST", previewPath, js(R"({"error":"Lỗi"})"), 0, 500);
        choose();
        QTRY_VERIFY(!pos().isPreviewingDiscount());
        QVERIFY(shows(member, 5000));
        runTask(pos().selectTable(seated("t-a2")));
        QVERIFY(shows(std::nullopt, 0));
        runTask(pos().selectTable(seated("t-a1")));
        QVERIFY(shows(other, 7000));
        QVERIFY(serverHolds(other, 7000));
    }

    // ---- Kitchen

    void confirmToKitchen_data()
    {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<bool>("unsavedLine");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("a line waits for confirmation")
            << QByteArray(R"({"id":"O1","items":[{"id":"L1","menu_item_id":"tea","qty":1,"status":"pending_confirm"}]})")
            << false << QStringList{"POST /api/orders/O1/confirm"};
        QTest::newRow("nothing pending sends nothing")
            << QByteArray(R"({"id":"O1","items":[{"id":"L1","menu_item_id":"tea","qty":1,"status":"sent"}]})") << false
            << QStringList{};
        QTest::newRow("the unsaved line is saved first")
            << QByteArray(R"({"id":"O1","items":[{"id":"L1","menu_item_id":"tea","qty":1,"status":"sent"}]})") << true
            << QStringList{"POST /api/orders", "POST /api/orders/O1/confirm"};
    }
    void confirmToKitchen()
    {
        QFETCH(QByteArray, order);
        QFETCH(bool, unsavedLine);
        QFETCH(QStringList, requests);
        openTable();
        pos()._applyOrderDetails(parseJson(order));
        if (unsavedLine)
            pos().addToCart(m_coffee);
        sandbox::scriptReply("POST", "/api/orders", js(R"({"id":"O1","items":[
            {"id":"L1","menu_item_id":"tea","qty":1,"status":"sent"},
            {"id":"L2","menu_item_id":"cf","qty":1,"note":"","status":"pending_confirm"}]})"));
        sandbox::scriptReply("POST", "/api/orders/O1/confirm", js(R"({"id":"O1","items":[
            {"id":"L1","menu_item_id":"tea","qty":1,"status":"sent"},{"id":"L2","menu_item_id":"cf","qty":1,"status":"sent"}]})"));
        runTask(pos().confirmActiveOrder());
        QCOMPARE(writesAndOrderReads(), requests);
        if (requests.contains(QStringLiteral("POST /api/orders/O1/confirm"))) {
            const Json confirm = sandbox::logged("POST", "/api/orders/O1/confirm")[0];
            // Exactly the waiting line the bill shows.
            QCOMPARE(text(confirm["json"]), QStringLiteral(R"({"item_ids":["%1"]})").arg(unsavedLine ? "L2" : "L1"));
            QVERIFY(text(confirm["headers"]["x-correlation-id"]).startsWith(QStringLiteral("co_send_kitchen_")));
            for (const CartItemPtr &line : pos().cart())
                QCOMPARE(line->status, QStringLiteral("sent"));
            // The floor read after the confirmation belongs to the same flow.
            const Json floorAfter = sandbox::logged("GET", "/api/tables").last();
            QCOMPARE(text(floorAfter["headers"]["x-correlation-id"]), text(confirm["headers"]["x-correlation-id"]));
        }
    }

    // ---- Cancellation

    void cancelLines()
    {
        openTable();
        pos()._applyOrderDetails(js(R"({"id":"O1","items":[
            {"id":"L1","menu_item_id":"tea","qty":1,"unit_price":30000},
            {"id":"L2","menu_item_id":"cf","qty":1,"unit_price":25000},
            {"id":"L3","menu_item_id":"bm","qty":1,"unit_price":20000}]})"));
        const auto keep = pos().addToCart(m_tea, {}, QStringLiteral("mang về"));
        const auto drop = pos().addToCart(m_coffee);

        // Only unsaved lines: removed here, nothing sent.
        runTask(pos().cancelCartItems({drop}, std::nullopt, QStringLiteral("Khách đổi ý")));
        QCOMPARE(pos().cartCount(), 4);
        QCOMPARE(int(sandbox::requests().size()), 0);

        // Saved lines: one request with their ids, then the order is read again. The line not saved
        // yet stays in the bill.
        sandbox::scriptReply("POST", "/api/orders/O1/items/cancel-batch", js(R"({"ok":true})"));
        sandbox::scriptReply("GET", "/api/orders/O1", js(R"({"id":"O1","items":[
            {"id":"L1","status":"cancelled","menu_item_id":"tea","qty":1},
            {"id":"L2","status":"cancelled","menu_item_id":"cf","qty":1},
            {"id":"L3","menu_item_id":"bm","qty":1,"unit_price":20000}]})"));
        runTask(pos().cancelCartItems({pos().cartLine(0), pos().cartLine(1)}, QStringLiteral("9999"),
                                      QStringLiteral("Khách đổi ý")));
        QCOMPARE(text(sandbox::logged("POST", "/api/orders/O1/items/cancel-batch")[0]["json"]),
                 QStringLiteral(R"({"item_ids":["L1","L2"],"reason":"Khách đổi ý","pin":"9999"})"));
        QCOMPARE(sandbox::logged("GET", "/api/orders/O1").size(), 1);
        QCOMPARE(idsOf(pos()), (QStringList{"L3", ""}));
        QCOMPARE(pos().cartLine(1), keep);

        // One saved line with the default reason; a refusal leaves the bill as it was.
        sandbox::scriptReply("POST", "/api/orders/items/L3/cancel", js(R"({"error":"Cần mã PIN quản lý"})"), 0, 403);
        QCOMPARE(failureOf(pos().cancelCartItem(pos().cartLine(0))), QStringLiteral("Cần mã PIN quản lý"));
        QCOMPARE(idsOf(pos()), (QStringList{"L3", ""}));
        QCOMPARE(text(sandbox::logged("POST", "/api/orders/items/L3/cancel")[0]["json"]),
                 QStringLiteral(R"({"reason":"Nhân viên hủy"})"));
    }

    // ---- Table operations

    void splitKeepsTheTable()
    {
        openTable();
        pos()._applyOrderDetails(js(R"({"id":"O1","items":[
            {"id":"L1","menu_item_id":"tea","qty":1,"unit_price":30000},
            {"id":"L2","menu_item_id":"cf","qty":1,"unit_price":25000}]})"));
        sandbox::scriptReply("POST", "/api/orders/O1/split", js(R"({"split":{"id":"O2","bill_no":"B2","items":[
            {"id":"L2","menu_item_id":"cf","qty":1,"unit_price":25000}]}})"));
        runTask(pos().splitActiveOrder({QStringLiteral("L2")}));
        QCOMPARE(text(sandbox::logged("POST", "/api/orders/O1/split")[0]["json"]), QStringLiteral(R"({"item_ids":["L2"]})"));
        QCOMPARE(pos().activeOrderId().value_or(QString()), QStringLiteral("O2"));
        QCOMPARE(idsOf(pos()), QStringList{"L2"});
        QCOMPARE(pos().selectedTable()->id, QStringLiteral("T1"));
    }

    // A split opens an order. Its answer lost and the same lines split again (the bill could not be read
    // back): the same request under its key gets the first split's answer; one order is split off.
    void aSplitPressedAgainAfterALostAnswerSplitsOnce()
    {
        const Json saved = runTask(m_api->pos().createOrUpdateOrder(
            {{"table_id", "t-a3"}, {"source", "cashier"},
             {"items", Json::array({{{"menu_item_id", "m-cf-sua"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}},
                                    {{"menu_item_id", "m-banh-mi"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}}})}}));
        const QString orderId = text(saved["id"]);
        runTask(pos().loadFloor());
        for (const TableModel &t : pos().tables()) {
            if (t.id == QLatin1String("t-a3"))
                runTask(pos().selectTable(t));
        }
        const QString breadId = pos().cartLine(1)->id;
        const QString path = QStringLiteral("/api/orders/%1/split").arg(orderId);
        sandbox::script({{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
        QVERIFY(failureOf(pos().splitActiveOrder({breadId})) != u"<no failure>");
        QCOMPARE(pos().activeOrderId(), std::optional<QString>(orderId));

        runTask(pos().splitActiveOrder({breadId}));
        const QList<Json> sent = sandbox::logged("POST", path);
        QCOMPARE(sent.size(), 2);
        QVERIFY(!text(sent[0]["headers"]["idempotency-key"]).isEmpty());
        QCOMPARE(text(sent[1]["headers"]["idempotency-key"]), text(sent[0]["headers"]["idempotency-key"]));
        QVERIFY(pos().activeOrderId() != std::optional<QString>(orderId));
        QCOMPARE(pos().cartCount(), 1);
        QCOMPARE(pos().cartLine(0)->menuItem.id, QStringLiteral("m-banh-mi"));
        // The first order keeps the coffee; the bread is on the one order split off.
        const Json first = runTask(m_api->pos().getOrder(orderId));
        QCOMPARE(first["items"].size(), size_t(1));
        QCOMPARE(text(first["items"][0]["menu_item_id"]), QStringLiteral("m-cf-sua"));
        const Json split = runTask(m_api->pos().getOrder(*pos().activeOrderId()));
        QCOMPARE(split["items"].size(), size_t(1));
    }

    void mergeAndMove_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("orderId");
        QTest::newRow("merge into the table the reply names")
            << true << QByteArray(R"({"table_id":"T2"})") << "T3" << "T2" << "O9";
        QTest::newRow("move to the target") << false << QByteArray("{}") << "T2" << "T2" << "O9";
        QTest::newRow("target not on the floor") << false << QByteArray(R"({"table_id":null})") << "T8" << "T1" << "";
    }
    void mergeAndMove()
    {
        QFETCH(bool, merge);
        QFETCH(QByteArray, reply);
        QFETCH(QString, target);
        QFETCH(QString, selected);
        QFETCH(QString, orderId);
        openTable();
        const QString path = QStringLiteral("/api/tables/T1/") + (merge ? "merge" : "move");
        sandbox::scriptReply("POST", path, parseJson(reply));
        sandbox::scriptReply("GET", "/api/tables", js(R"([{"id":"T1","zone":"A"},{"id":"T2","zone":"A","order_id":"O9"},
                                                 {"id":"T3","zone":"B"}])"));
        sandbox::scriptReply("GET", "/api/orders/O9", js(R"({"id":"O9","items":[{"id":"L9","menu_item_id":"tea","qty":1}]})"));
        if (merge)
            runTask(pos().mergeSelectedTable(target));
        else
            runTask(pos().moveSelectedTable(target));
        const Json body = sandbox::logged("POST", path)[0]["json"];
        QCOMPARE(text(body[merge ? "target_table_id" : "to_table_id"]), target);
        QCOMPARE(pos().selectedTable()->id, selected);
        QCOMPARE(pos().activeOrderId().value_or(QString()), orderId);
    }

    // ---- One table through the sandbox's own order routes (nothing scripted but a delay)

    void aTableServedByTheServer()
    {
        runTask(pos().loadMenu());
        runTask(pos().loadFloor());
        const auto menuItem = [&](const char *id) {
            for (const MenuItem &m : pos().menuItems()) {
                if (m.id == QLatin1String(id))
                    return m;
            }
            qFatal("seeded dish %s missing", id);
            return MenuItem();
        };
        const auto a1 = std::find_if(pos().tables().cbegin(), pos().tables().cend(),
                                     [](const TableModel &t) { return t.id == u"t-a1"; });
        QVERIFY(a1 != pos().tables().cend());
        runTask(pos().selectTable(*a1));

        // A sold-out dish comes back refused; the others get their ids.
        QSignalSpy notices(&pos(), &PosProvider::linesNotSaved);
        pos().addToCart(menuItem("m-cf-den"));
        pos().addToCart(menuItem("m-bun-cha"));
        pos().addToCart(menuItem("m-cf-sua"), {Modifier{QStringLiteral("Size L"), 5000}}, QStringLiteral("ít đá "));
        runTask(pos().submitOrder());
        QCOMPARE(notices.count(), 1);
        QVERIFY(notices[0][1].toString().contains(QStringLiteral("Bún chả")));
        QCOMPARE(pos().cartCount(), 2);
        QVERIFY(pos().activeOrderId());
        for (const CartItemPtr &line : pos().cart()) {
            QVERIFY(line->persisted());
            QCOMPARE(line->status, QStringLiteral("pending_confirm"));
        }

        // Two quick additions while the next save is on its way: one more pass carries the second.
        sandbox::script({{"method", "POST"}, {"path", "/api/orders"}, {"delay_ms", 300}});
        pos().addToCart(menuItem("m-cf-den")); // the first one is saved: a line of its own
        auto s1 = pos().submitOrder();
        pos().addToCart(menuItem("m-latte"));
        auto s2 = pos().submitOrder();
        runTask(std::move(s2));
        runTask(std::move(s1));
        QCOMPARE(sandbox::logged("POST", "/api/orders").size(), 3);
        QCOMPARE(pos().cartCount(), 4);
        QVERIFY(!idsOf(pos()).contains(QString()));
        QCOMPARE(pos().cartLine(3)->menuItem.id, QStringLiteral("m-latte"));

        // To the kitchen, then the order read back gives the same bill.
        const QStringList shown = idsOf(pos());
        runTask(pos().confirmActiveOrder());
        const Json sentIds =
            sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/orders/") + *pos().activeOrderId() + "/confirm")[0])["item_ids"];
        QStringList sent;
        for (const Json &id : sentIds)
            sent << text(id);
        QCOMPARE(sent, shown);
        for (const CartItemPtr &line : pos().cart())
            QVERIFY(line->status != u"pending_confirm");
        const QStringList ids = idsOf(pos());
        runTask(pos().reloadActiveOrder());
        QCOMPARE(idsOf(pos()), ids);
        QCOMPARE(pos().cartSubtotal(), 25000.0 + 34000 + 25000 + 45000);
        QCOMPARE(pos().selectedTable()->orderId, pos().activeOrderId());
    }

    // ---- Saves whose reply never came

    // The server may have recorded a save whose reply was lost: the order is read back and its
    // matching lines are taken as ours. When the read cannot show them (it fails, or the save has not
    // landed), the next pass repeats that very save under its request key before the new lines go, so
    // every dish is on the order once; a dish added meanwhile never joins a line whose save is in doubt.
    void aSaveWhoseReplyIsLost_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<bool>("firstFails");
        QTest::addColumn<int>("posts");
        QTest::addColumn<QStringList>("breads");
        const QStringList twoLines{"m-banh-mix1", "m-banh-mix1"};
        QTest::newRow("recorded on the open order") << "t-a3" << "reply lost" << false << 2 << twoLines;
        QTest::newRow("recorded as the table's first order") << "t-a1" << "reply lost" << false << 2 << twoLines;
        // The read-back finds nothing, which proves nothing: the save goes again under its key.
        QTest::newRow("never reached the server") << "t-a3" << "dropped" << true << 3 << twoLines;
        QTest::newRow("never reached, the table's first order") << "t-a1" << "dropped" << true << 3 << twoLines;
        QTest::newRow("recorded, and the read-back fails too") << "t-a3" << "read fails" << true << 3 << twoLines;
    }
    void aSaveWhoseReplyIsLost()
    {
        QFETCH(QString, table);
        QFETCH(QString, trouble);
        QFETCH(bool, firstFails);
        QFETCH(int, posts);
        QFETCH(QStringList, breads);
        runTask(pos().loadMenu());
        const auto menuItem = [&](const char *id) {
            for (const MenuItem &m : pos().menuItems()) {
                if (m.id == QLatin1String(id))
                    return m;
            }
            return MenuItem();
        };
        if (table == QLatin1String("t-a3")) {
            const Json body = {{"table_id", "t-a3"}, {"source", "cashier"},
                               {"items", Json::array({{{"menu_item_id", "m-cf-sua"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}}})}};
            runTask(m_api->pos().createOrUpdateOrder(body));
        }
        runTask(pos().loadFloor());
        for (const TableModel &t : pos().tables()) {
            if (t.id == table)
                runTask(pos().selectTable(t));
        }
        sandbox::clearRequests();

        sandbox::script({{"method", "POST"}, {"path", "/api/orders"}, {trouble == u"dropped" ? "drop" : "drop_reply", true}});
        if (trouble == u"read fails" && pos().activeOrderId())
            sandbox::scriptReply("GET", QStringLiteral("/api/orders/") + *pos().activeOrderId(), {{"error", "x"}}, 0, 500);
        pos().addToCart(menuItem("m-banh-mi"));
        QCOMPARE(failureOf(pos().submitOrder()) != u"<no failure>", firstFails);
        QCOMPARE(pos().hasUnsureSave(), firstFails);
        // One more bread: a line of its own when the first one's fate is unknown.
        pos().addToCart(menuItem("m-banh-mi"));
        pos().addToCart(menuItem("m-cf-den"));
        runTask(pos().submitOrder());
        QVERIFY(!pos().hasUnsureSave());
        const QList<Json> saves = sandbox::logged("POST", "/api/orders");
        QCOMPARE(saves.size(), posts);
        // A repeat is that very request: the same body under the same key. The new lines have their own.
        const auto keyOf = [](const Json &r) { return text(r["headers"]["idempotency-key"]); };
        QVERIFY(!keyOf(saves[0]).isEmpty());
        if (posts == 3) {
            QCOMPARE(keyOf(saves[1]), keyOf(saves[0]));
            QCOMPARE(sandbox::bodyOf(saves[1]), sandbox::bodyOf(saves[0]));
        }
        QVERIFY(keyOf(saves.last()) != keyOf(saves[0]));

        const Json order = runTask(m_api->pos().getOrder(*pos().activeOrderId()));
        QStringList server, bill;
        for (const Json &line : order["items"])
            server << text(line["id"]) + u' ' + text(line["menu_item_id"]) + u'x' + QString::number(line["qty"].get<int>());
        for (const CartItemPtr &line : pos().cart())
            bill << line->id + u' ' + line->menuItem.id + u'x' + QString::number(line->qty);
        server.sort();
        bill.sort();
        QCOMPARE(bill, server);
        QStringList dishes;
        for (const Json &line : order["items"])
            dishes << text(line["menu_item_id"]) + u'x' + QString::number(line["qty"].get<int>());
        dishes.sort();
        QStringList expected = breads;
        expected << "m-cf-denx1";
        if (table == QLatin1String("t-a3"))
            expected << "m-cf-suax1";
        expected.sort();
        QCOMPARE(dishes, expected);
    }

    // A line whose save is running, or whose save's outcome is unknown, takes no quantity, price or
    // note: that edit would never reach the server. The provider refuses it whoever asks; a line added
    // meanwhile is edited as usual, and the server and the bill agree at the end.
    void aLineInASaveTakesNoEdit_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::newRow("save running") << "running";
        QTest::newRow("save in doubt") << "in doubt";
    }
    void aLineInASaveTakesNoEdit()
    {
        QFETCH(QString, phase);
        runTask(pos().loadMenu());
        const auto menuItem = [&](const char *id) {
            for (const MenuItem &m : pos().menuItems()) {
                if (m.id == QLatin1String(id))
                    return m;
            }
            return MenuItem();
        };
        runTask(pos().loadFloor());
        for (const TableModel &t : pos().tables()) {
            if (t.id == QLatin1String("t-a1"))
                runTask(pos().selectTable(t));
        }
        sandbox::clearRequests();

        const CartItemPtr bread = pos().addToCart(menuItem("m-banh-mi"));
        std::optional<QCoro::Task<>> running;
        if (phase == u"running") {
            sandbox::delayRoute("POST", QStringLiteral("/api/orders"), 500);
            running.emplace(pos().submitOrder());
            QTRY_VERIFY(arrived("POST", QStringLiteral("/api/orders")));
        } else {
            sandbox::script({{"method", "POST"}, {"path", "/api/orders"}, {"drop", true}});
            QVERIFY(failureOf(pos().submitOrder()) != u"<no failure>");
            QVERIFY(pos().hasUnsureSave());
        }
        QVERIFY(pos().isLineSaving(bread));
        QSignalSpy changed(&pos(), &PosProvider::cartLineChanged);
        QVERIFY(!pos().updateQty(bread, 3));
        QVERIFY(!pos().updateQty(bread, 0));
        QVERIFY(!pos().removeFromCart(bread));
        QVERIFY(!pos().setLineNote(bread, QStringLiteral("không bơ")));
        QVERIFY(!pos().setLinePrice(bread, 15000.0, QStringLiteral("9999")));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(pos().cartCount(), 1);
        QCOMPARE(bread->qty, 1);
        QCOMPARE(bread->note, QString());
        QVERIFY(!bread->price);
        QVERIFY(!pos().priceOverridePin());

        // A line the save did not take is the cashier's to change.
        const CartItemPtr coffee = pos().addToCart(menuItem("m-cf-den"));
        QVERIFY(!pos().isLineSaving(coffee));
        QVERIFY(pos().updateQty(coffee, 2));
        QVERIFY(pos().setLineNote(coffee, QStringLiteral("ít đá")));

        runTask(pos().submitOrder());
        if (running)
            runTask(std::move(*running));
        QVERIFY(!pos().isLineSaving(bread));

        const Json order = runTask(m_api->pos().getOrder(*pos().activeOrderId()));
        QStringList server, bill;
        for (const Json &line : order["items"])
            server << text(line["menu_item_id"]) + u'x' + QString::number(line["qty"].get<int>()) + u' ' + text(line["note"]);
        for (const CartItemPtr &line : pos().cart())
            bill << line->menuItem.id + u'x' + QString::number(line->qty) + u' ' + line->note;
        server.sort();
        bill.sort();
        QCOMPARE(server, (QStringList{"m-banh-mix1 ", "m-cf-denx2 ít đá"}));
        QCOMPARE(bill, server);
    }

    // ---- Combos and reloads

    // A combo's grouping lives on the till: it outlives every reload of its order (the kitchen, a
    // cancel, the table opened again) and goes with the preview.
    void combosOutliveReloads()
    {
        runTask(pos().loadActiveVouchers());
        runTask(pos().loadFloor());
        for (const TableModel &t : pos().tables()) {
            if (t.id == u"t-a1")
                runTask(pos().selectTable(t));
        }
        RetailVoucher combo;
        for (const RetailVoucher &v : pos().comboVouchers()) {
            if (v.id == u"v-combo-nuoc")
                combo = v;
        }
        QVERIFY(!combo.id.isEmpty());
        const Sku water = Sku::fromJson({{"id", "sku-nuoc-suoi"}, {"name", "Nước suối"}, {"price", 10000}});
        const Sku coke = Sku::fromJson({{"id", "sku-coca"}, {"name", "Coca"}, {"price", 15000}});
        const Sku beer = Sku::fromJson({{"id", "sku-bia-sg"}, {"name", "Bia"}, {"price", 20000}});
        pos().applyCombo(combo, {{water, 1}, {coke, 1}}, 1);
        pos().applyCombo(combo, {{water, 1}, {beer, 1}}, 1); // its beer is cancelled below
        runTask(pos().submitOrder());
        const auto groups = [&] {
            QStringList out;
            for (const auto &[key, lines] : pos().comboItemGroups()) {
                QStringList ids;
                for (const CartItemPtr &l : lines)
                    ids << l->menuItem.id;
                out << key + u'=' + ids.join(u',');
            }
            return out;
        };
        const QStringList before = groups();
        QCOMPARE(before.size(), 2);

        runTask(pos().confirmActiveOrder());
        QCOMPARE(groups(), before);
        runTask(pos().reloadActiveOrder());
        QCOMPARE(groups(), before);
        const TableModel table = *pos().selectedTable();
        runTask(pos().selectTable(std::nullopt));
        runTask(pos().selectTable(table));
        QCOMPARE(groups(), before);
        CartItemPtr beerLine;
        for (const CartItemPtr &l : pos().cart()) {
            if (l->menuItem.id == u"sku-bia-sg")
                beerLine = l;
        }
        runTask(pos().cancelCartItem(beerLine, QStringLiteral("1357")));
        QCOMPARE(groups(), (QStringList{before[0], before[1].section(u',', 0, 0)}));
        QCOMPARE(pos().selectedComboIds(), QStringList{QStringLiteral("v-combo-nuoc")});

        QTRY_VERIFY(!pos().isPreviewingDiscount()); // the reload's own preview
        sandbox::clearRequests();
        runTask(pos().refreshDiscountPreview());
        const QList<Json> previews = sandbox::logged("POST", QStringLiteral("/api/orders/%1/discount-preview").arg(*pos().activeOrderId()));
        QCOMPARE(previews.size(), 1);
        QCOMPARE(text(sandbox::bodyOf(previews[0])["selected_combos"]), QStringLiteral(R"(["v-combo-nuoc"])"));
    }

    // ---- Leaving a bill

    // Lines not saved yet are saved on their own order before another bill opens; when that save
    // fails the bill stays with them and the failure is told once; only an explicit drop loses them.
    void leavingABillSavesItsLines()
    {
        runTask(pos().loadMenu());
        runTask(pos().loadFloor());
        std::optional<TableModel> a1, a2;
        for (const TableModel &t : pos().tables()) {
            if (t.id == u"t-a1")
                a1 = t;
            if (t.id == u"t-a2")
                a2 = t;
        }
        QVERIFY(a1 && a2);
        runTask(pos().selectTable(a1));
        QSignalSpy failed(&pos(), &PosProvider::saveFailed);

        pos().addToCart(pos().menuItems().first());
        runTask(pos().selectTable(a2));
        QCOMPARE(pos().selectedTable()->id, QStringLiteral("t-a2"));
        QCOMPARE(sandbox::logged("POST", "/api/orders").size(), 1);
        QCOMPARE(failed.count(), 0);

        pos().addToCart(pos().menuItems().first());
        sandbox::scriptReply("POST", "/api/orders", {{"error", "Máy chủ đang bận"}}, 0, 503);
        runTask(pos().selectTable(a1));
        QCOMPARE(pos().selectedTable()->id, QStringLiteral("t-a2"));
        QCOMPARE(pos().cartCount(), 1);
        QVERIFY(!pos().cartLine(0)->persisted());
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed[0][0].toString().contains(QStringLiteral("Máy chủ đang bận")));

        runTask(pos().selectTable(a1, true));
        QCOMPARE(pos().selectedTable()->id, QStringLiteral("t-a1"));
        QCOMPARE(sandbox::logged("POST", "/api/orders").size(), 2);
    }

    // ---- Loads

    // One odd row (a zone that is a number, an id that is a number, a price as text) does not blank
    // the floor or the menu; a failed load keeps what was there.
    void loadsReadOddRows()
    {
        runTask(pos().selectTable(table(QStringLiteral("T2"))));
        sandbox::scriptReply("GET", "/api/tables", js(R"([{"id":"T1","zone":"Sân"},{"id":"T2","zone":7,"order_id":17},"junk",
                                                 {"id":3,"zone":"Sân","status":true}])"));
        QSignalSpy floor(&pos(), &PosProvider::floorChanged);
        QSignalSpy loading(&pos(), &PosProvider::floorLoadingChanged);
        runTask(pos().loadFloor());
        QCOMPARE(pos().tables().size(), 3);
        QCOMPARE(pos().zones().size(), 2);
        QCOMPARE(pos().zones()[1].name, QStringLiteral("7"));
        QCOMPARE(pos().tables()[2].id, QStringLiteral("3"));
        QCOMPARE(pos().selectedTable()->orderId.value_or(QString()), QStringLiteral("17"));
        QCOMPARE(floor.count(), 1);
        QCOMPARE(loading.count(), 2);
        QVERIFY(!pos().isLoadingFloor());

        sandbox::scriptReply("GET", "/api/tables", js(R"({"error":"Lỗi"})"), 0, 500);
        runTask(pos().loadFloor());
        QCOMPARE(pos().tables().size(), 3);
        QVERIFY(!pos().isLoadingFloor());

        sandbox::scriptReply("GET", "/api/categories", js(R"([{"id":1,"name":"Đồ uống"},"x"])"));
        sandbox::scriptReply("GET", "/api/menu", js(R"({"items":[{"id":"m1","name":"Trà","price":"35000","available":0},
                                                         {"id":2,"name":"Bánh","sale_price":20000,"is_retail":"true"}]})"));
        runTask(pos().loadMenu());
        QCOMPARE(pos().categories().size(), 1);
        QCOMPARE(pos().categories()[0].id, QStringLiteral("1"));
        QCOMPARE(pos().menuItems().size(), 2);
        QCOMPARE(pos().menuItems()[0].price, 35000.0);
        QVERIFY(!pos().menuItems()[0].available);
        QVERIFY(pos().menuItems()[1].isRetail);
        sandbox::scriptReply("GET", "/api/menu", js(R"({"error":"Lỗi"})"), 0, 500);
        runTask(pos().loadMenu());
        QCOMPARE(pos().menuItems().size(), 2);
        QVERIFY(pos().menuItem(QStringLiteral("2")) && pos().menuItem(QStringLiteral("2"))->isRetail);
        QCOMPARE(pos().menuItem(QStringLiteral("m1")), &pos().menuItems()[0]);
        QVERIFY(!pos().menuItem(QStringLiteral("m2")));

        sandbox::scriptReply("GET", "/api/vouchers/active", js(R"([{"id":"V1","name":"Giảm 10%","scope":"order"},
            {"id":"V2","name":"Combo","scope":"combo","scope_config":{"qty":2}},
            {"id":"V3","name":"Nước","scope":"sku","sku_id":"2"},"x"])"));
        sandbox::scriptReply("GET", "/api/operations/config", js(R"({"payment":{"methods":[]}})"));
        runTask(pos().loadActiveVouchers());
        runTask(pos().loadOperationsConfig());
        QCOMPARE(pos().activeVouchers().size(), 3);
        QCOMPARE(pos().orderVoucherOptions().size(), 1);
        QCOMPARE(pos().comboVouchers().size(), 1);
        QVERIFY(pos().operationsConfig() && pos().operationsConfig()->contains("payment"));
        pos()._applyOrderDetails(js(R"({"id":"O1","items":[{"id":"L1","menu_item_id":"2","qty":1,"unit_price":20000}]})"));
        const auto options = pos().lineVoucherOptionsFor(pos().cartLine(0));
        QCOMPARE(options.size(), 1);
        QCOMPARE(options[0].id, QStringLiteral("V3"));
    }
};

QTEST_GUILESS_MAIN(TestPosProvider)
#include "tst_pos_provider.moc"
