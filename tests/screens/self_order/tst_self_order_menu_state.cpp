// ctest-label: integration
// The kiosk's menu page against the sandbox: a resumed order before the menu loads, the menu in the
// guest's language with categories and favourites, a category named "all", the order request (with and
// without a customer, with options and add-ons), a refused send, lines added during a send, a double
// press and a lost reply (read back, and not applied to a page closed meanwhile), the order refresh and
// the real-time events (other orders, "payment:done"), the 300 ms tap rule, the minimum of a group and
// the notes.
#include "l10n.h"
#include "self_order_kiosk.h"
#include "self_order_menu_screen_state.h"
#include "services/api/pos_api.h"
#include "services/local_store.h"
#include "services/socket_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

Json menuStateItem(const char *id, const char *name, const char *category, int price)
{
    return {{"id", id}, {"name", name}, {"category", category}, {"price", price}};
}

// A small menu of the test's own: a category literally named "all", a dish whose group wants two.
Json menuStateScriptedMenu()
{
    Json salad = menuStateItem("m-salad", "Gỏi", "Khai vị", 50000);
    salad["option_groups"] = Json::parse(R"([{"key":"rau","name":"Rau","min":2,"max":3,
        "options":[{"key":"a","name":"Húng"},{"key":"b","name":"Ngò"},{"key":"c","name":"Tía tô"}]}])");
    return {{"items", Json::array({menuStateItem("m-all", "Món all", "all", 10000), salad,
                                   menuStateItem("m-rice", "Cơm", "Cơm", 40000)})}};
}

int menuStateCount(const char *method, const QString &path) { return int(sandbox::logged(method, path).size()); }

} // namespace

class TestSelfOrderMenuState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<SocketService> m_socket;
    std::unique_ptr<SelfOrderMenuScreenState> m_menu;
    qint64 m_now = 1000;

    QVariantMap args(const QString &lang, const Json &customer = nullptr, const Json &favorites = Json::array(),
                     const Json &order = nullptr) const
    {
        SoTableModel table;
        table.id = QStringLiteral("t-a2");
        table.name = QStringLiteral("Bàn A2");
        QVariantMap out = SelfOrderKiosk{sandbox::baseUrl(), QStringLiteral("sala"), m_scope->auth()->token().value_or(QString())}.args();
        out.insert(QStringLiteral("table"), SelfOrderRoutes::tableArgs(table));
        out.insert(QStringLiteral("lang"), lang);
        out.insert(QStringLiteral("customer"), SelfOrderRoutes::jsonArg(customer));
        out.insert(QStringLiteral("favorites"), SelfOrderRoutes::jsonArg(favorites));
        out.insert(QStringLiteral("order"), SelfOrderRoutes::jsonArg(order));
        return out;
    }

    SelfOrderMenuScreenState &open(const QVariantMap &args, bool start = true)
    {
        m_menu.reset();
        m_menu = std::make_unique<SelfOrderMenuScreenState>(SelfOrderKiosk::fromArgs(args), args, *m_store, *m_shell,
                                                            *m_socket, [this] { return m_now; });
        if (start) {
            QSignalSpy loaded(m_menu.get(), &SelfOrderMenuScreenState::loadFinished);
            m_menu->start();
            [&] { QVERIFY(loaded.wait(5000)); }();
        }
        return *m_menu;
    }

    static void send(SelfOrderMenuScreenState &menu)
    {
        QSignalSpy done(&menu, &SelfOrderMenuScreenState::sendFinished);
        menu.sendOrder();
        QVERIFY(done.wait(15000));
    }

    static QStringList cartIds(const SelfOrderMenuScreenState &menu)
    {
        QStringList out;
        for (const SelfOrderCartLine &line : menu.cartLines().lines())
            out << line.item.item.id + u'×' + QString::number(line.item.qty);
        return out;
    }

    Json guestOrder()
    {
        Json item = {{"menu_item_id", "m-pho-bo"}, {"qty", 2}, {"note", ""}, {"mods", Json::array()}};
        Json body = {{"table_id", "t-a2"}, {"channel", "dine_in"}, {"source", "customer_tablet"}, {"items", Json::array({item})}};
        return runTask(m_api->pos().createOrUpdateOrder(body));
    }

private Q_SLOTS:
    void initTestCase() { useSandboxHome(); }

    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        m_menu.reset();
        m_socket.reset();
        signInAtSandbox(QStringLiteral("phucvu.minh"), QStringLiteral("2468"));
        m_api->setToken(m_scope->auth()->token().value_or(QString()));
        m_api->setBranchId(QStringLiteral("sala"));
        m_socket = std::make_unique<SocketService>();
        m_now = 1000;
        sandbox::clearRequests();
    }

    void cleanup()
    {
        m_menu.reset();
        m_socket.reset();
    }

    void aResumedOrderShowsBeforeTheMenuLoads()
    {
        const Json order = guestOrder();
        auto &menu = open(args(QStringLiteral("en"), nullptr, Json::array(), order), false);
        QVERIFY(menu.loading());
        QVERIFY(menu.hasOrder());
        QCOMPARE(menu.sentItemsModel()->count(), 1);
        QCOMPARE(menu.totalText(), QStringLiteral("đ130000"));
        QCOMPARE(menu.sentItemsModel()->rows()[0].value("statusLabel").toString(), QStringLiteral("Awaiting confirm"));
        QVERIFY(menu.canPay());
        QVERIFY(!menu.canSend());
        // The guest's language is kept for a resumed visit of the table.
        QTRY_COMPARE(runTask(m_store->getString(QStringLiteral("so_lang_t-a2"))).value_or(QString()), QStringLiteral("en"));
    }

    void theMenuInTheGuestsLanguageWithFavouritesUnderAllOnly()
    {
        const Json favorites = Json::parse(R"([{"id":"m-pho-bo"},{"id":"m-nope"},"m-tra-dao",{"id":""},{"id":"m-pho-bo"}])");
        auto &menu = open(args(QStringLiteral("en"), nullptr, favorites));
        QVERIFY(!menu.loading());
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/menu")).at(0)["url"].get<std::string>(), "/api/menu?self_order=1&lang=en");
        QVERIFY(menu.menuModel()->count() > 20);
        QCOMPARE(menu.categories().first().toMap().value("label").toString(), QStringLiteral("All"));
        // The same favourite twice shows twice; ids not on the menu show nothing.
        QCOMPARE(menu.favoritesModel()->count(), 2);
        QVERIFY(menu.favoritesShown());
        const QString second = menu.categories().at(1).toMap().value("key").toString();
        menu.selectCategory(second);
        QVERIFY(!menu.favoritesShown());
        QVERIFY(menu.menuModel()->count() < 20);
        menu.selectCategory(SelfOrderMenuScreenState::kAllCategories);
        QVERIFY(menu.favoritesShown());

        auto &none = open(args(QStringLiteral("vi"), nullptr, Json::parse(R"([{"id":"m-nope"}])")));
        QVERIFY(!none.favoritesShown());
        QCOMPARE(none.favoritesModel()->count(), 0);
    }

    // A category literally named "all" is a category of its own beside the "all" choice.
    void aCategoryNamedAllIsNotTheAllChoice()
    {
        sandbox::script({{"method", "GET"}, {"path", "/api/menu"}, {"body", menuStateScriptedMenu()}});
        auto &menu = open(args(QStringLiteral("vi")));
        const QVariantList chips = menu.categories();
        QCOMPARE(chips.size(), 4);
        QCOMPARE(chips[0].toMap().value("label").toString(), QStringLiteral("Tất cả"));
        QCOMPARE(chips[1].toMap().value("label").toString(), QStringLiteral("all"));
        int selected = 0;
        for (const QVariant &chip : chips)
            selected += chip.toMap().value("selected").toBool() ? 1 : 0;
        QCOMPARE(selected, 1);
        menu.selectCategory(chips[1].toMap().value("key").toString());
        QCOMPARE(menu.menuModel()->count(), 1);
        QVERIFY(!menu.categories()[0].toMap().value("selected").toBool());
        QVERIFY(menu.categories()[1].toMap().value("selected").toBool());
    }

    void theOrderRequest_data()
    {
        QTest::addColumn<QByteArray>("customer");
        QTest::addColumn<QByteArray>("sentCustomer");
        QTest::newRow("skipped the phone") << QByteArray("null") << QByteArray();
        QTest::newRow("member") << QByteArray(R"({"id":"c-ngoc-anh","name":"Trần Ngọc Anh","phone":"0903123456","loyalty_points":295})")
                                << QByteArray(R"({"id":"c-ngoc-anh","name":"Trần Ngọc Anh","phone":"0903123456"})");
    }
    void theOrderRequest()
    {
        QFETCH(QByteArray, customer);
        QFETCH(QByteArray, sentCustomer);
        auto &menu = open(args(QStringLiteral("vi"), Json::parse(customer.toStdString())));
        // A milk tea with its size (first by default) and the cheese foam.
        int tea = -1;
        for (int i = 0; i < menu.menuModel()->count(); ++i) {
            if (menu.menuModel()->rows()[i].value("itemId") == QStringLiteral("m-tra-sua"))
                tea = i;
        }
        QVERIFY(tea >= 0);
        menu.showMenuItem(tea);
        QVERIFY(menu.detailOpen());
        menu.toggleAddon(QStringLiteral("kem-cheese"));
        menu.setDetailQty(2);
        QCOMPARE(menu.detailAddText(), QStringLiteral("Thêm vào giỏ hàng · đ104000"));
        menu.addDetailItem();
        QVERIFY(!menu.detailOpen());
        menu.addItemById(QStringLiteral("m-nuoc-dua"));
        send(menu);

        const QList<Json> posts = sandbox::logged("POST", QStringLiteral("/api/orders"));
        QCOMPARE(posts.size(), 1);
        const Json body = sandbox::bodyOf(posts[0]);
        Json expected = Json::parse(R"({"table_id":"t-a2","channel":"dine_in","source":"customer_tablet","items":[
            {"menu_item_id":"m-tra-sua","qty":2,"note":"","mods":[{"group":"Size","name":"Size M"},{"group":"__addon__","name":"Kem cheese"}],"combo":[]},
            {"menu_item_id":"m-nuoc-dua","qty":1,"note":"","mods":[],"combo":[]}]})");
        if (!sentCustomer.isEmpty())
            expected["customer"] = Json::parse(sentCustomer.toStdString());
        // The send's request id, which the server keeps on the lines it adds.
        QVERIFY(menu.sendRequestId().startsWith(QStringLiteral("so_")));
        expected["request_id"] = sstr(menu.sendRequestId());
        QCOMPARE(QString::fromStdString(body.dump()), QString::fromStdString(expected.dump()));
        // The server's order is now the table's: its total, its items waiting for staff.
        QVERIFY(menu.cartEmpty());
        QVERIFY(menu.hasOrder());
        QCOMPARE(menu.totalText(), QStringLiteral("đ139000"));
        QCOMPARE(menu.sentItemsModel()->count(), 2);
        QCOMPARE(menu.messageBar()->text(), QStringLiteral("Đã gửi món cho bếp!"));
    }

    void aRefusedSendKeepsTheCart()
    {
        auto &menu = open(args(QStringLiteral("vi")));
        menu.addItemById(QStringLiteral("m-nuoc-dua"));
        menu.addItemById(QStringLiteral("m-nuoc-dua"));
        sandbox::scriptReply("POST", QStringLiteral("/api/orders"), {{"error", "Bàn đã thanh toán xong"}}, 0, 409);
        send(menu);
        QCOMPARE(menu.messageBar()->text(), QStringLiteral("Bàn đã thanh toán xong"));
        QCOMPARE(cartIds(menu), QStringList{QStringLiteral("m-nuoc-dua×2")});
        QVERIFY(!menu.hasOrder());
        QVERIFY(menu.canSend());
    }

    // What the guest adds while a send runs stays in the cart; a second press sends nothing.
    void linesAddedDuringASendStay()
    {
        auto &menu = open(args(QStringLiteral("vi")));
        menu.addItemById(QStringLiteral("m-nuoc-dua"));
        sandbox::delayRoute("POST", QStringLiteral("/api/orders"), 400);
        QSignalSpy done(&menu, &SelfOrderMenuScreenState::sendFinished);
        menu.sendOrder();
        QVERIFY(menu.sending());
        QVERIFY(!menu.canSend());
        QVERIFY(!menu.canPay());
        menu.sendOrder();
        menu.addItemById(QStringLiteral("m-nuoc-dua"));
        menu.addItemById(QStringLiteral("m-flan"));
        QVERIFY(done.wait(15000));
        QCOMPARE(menuStateCount("POST", QStringLiteral("/api/orders")), 1);
        QCOMPARE(sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/orders"))[0])["items"].size(), 1u);
        QCOMPARE(cartIds(menu), (QStringList{QStringLiteral("m-nuoc-dua×1"), QStringLiteral("m-flan×1")}));
        QCOMPARE(menu.sentItemsModel()->count(), 1);
    }

    // No answer to a send: the server is asked what it took before the guest may send again. It
    // took it only when the table's order holds lines of this send's request id: another till's line
    // of the same dish and quantity, added meanwhile, is not the guest's. A send not found goes again
    // as it was, under the same request id, so a late arrival of the first adds nothing.
    void aLostReplyIsReadBack_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("tillAddsTheSameDish");
        QTest::newRow("taken, answer lost") << QByteArray(R"({"method":"POST","path":"/api/orders","drop_reply":true})") << true << false;
        QTest::newRow("never arrived") << QByteArray(R"({"method":"POST","path":"/api/orders","drop":true})") << false << false;
        QTest::newRow("never arrived, the till added the same dish")
            << QByteArray(R"({"method":"POST","path":"/api/orders","drop":true})") << false << true;
        QTest::newRow("taken, answer lost, the till added the same dish")
            << QByteArray(R"({"method":"POST","path":"/api/orders","drop_reply":true})") << true << true;
    }
    void aLostReplyIsReadBack()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, taken);
        QFETCH(bool, tillAddsTheSameDish);
        const Json earlier = guestOrder();
        auto &menu = open(args(QStringLiteral("vi"), nullptr, Json::array(), earlier));
        menu.addItemById(QStringLiteral("m-nuoc-dua"));
        if (tillAddsTheSameDish) {
            // The till's own coconut water reaches the server before the kiosk's read-back.
            Json water = {{"menu_item_id", "m-nuoc-dua"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}};
            Json body = {{"table_id", "t-a2"}, {"source", "cashier"}, {"items", Json::array({water})}};
            runTask(m_api->pos().createOrUpdateOrder(body));
        }
        sandbox::clearRequests();
        sandbox::script(Json::parse(script.toStdString()));
        send(menu);
        const int before = 1 + (tillAddsTheSameDish ? 1 : 0);
        QCOMPARE(menu.cartEmpty(), taken);
        QCOMPARE(menu.sendInDoubt(), !taken);
        if (taken) {
            QCOMPARE(menu.sentItemsModel()->count(), before + 1);
            QCOMPARE(menu.messageBar()->text(), QStringLiteral("Đã gửi món cho bếp!"));
        } else {
            // One sentence for the guest, in the guest's language.
            QCOMPARE(menu.messageBar()->text(), QStringLiteral("Chưa gửi được món, vui lòng thử lại hoặc gọi nhân viên"));
            // The guest adds a flan, then sends again: the coconut water goes as it went, under the
            // same request id; the flan waits for the next press.
            const QString firstId = menu.sendRequestId();
            menu.addItemById(QStringLiteral("m-flan"));
            send(menu);
            const auto posts = sandbox::logged("POST", QStringLiteral("/api/orders"));
            QCOMPARE(posts.size(), 2);
            QCOMPARE(sandbox::bodyOf(posts[1])["request_id"], sstr(firstId));
            QCOMPARE(sandbox::bodyOf(posts[1])["items"].size(), 1u);
            QCOMPARE(cartIds(menu), QStringList{QStringLiteral("m-flan×1")});
            QVERIFY(!menu.sendInDoubt());
        }
        const Json table = runTask(m_api->pos().getTable(QStringLiteral("t-a2")));
        QCOMPARE(table["order"]["items"].size(), size_t(before + 1));
    }

    // A send answered after the kiosk gave up on it: the guest's retry carries the same request id,
    // so the coconut water is on the bill once.
    void aLateAnswerAndARetryMakeOneLine()
    {
        auto &menu = open(args(QStringLiteral("vi")));
        menu.addItemById(QStringLiteral("m-nuoc-dua"));
        // The first send is taken but its answer lost; the read-back is refused, so the kiosk cannot
        // know: the cart stays and the send is in doubt.
        sandbox::script({{"method", "POST"}, {"path", "/api/orders"}, {"drop_reply", true}});
        sandbox::scriptReply("GET", QStringLiteral("/api/tables/t-a2"), {{"error", "Máy chủ bận"}}, 0, 503);
        send(menu);
        QVERIFY(menu.sendInDoubt());
        QCOMPARE(cartIds(menu), QStringList{QStringLiteral("m-nuoc-dua×1")});
        send(menu);
        QVERIFY(menu.cartEmpty());
        const auto posts = sandbox::logged("POST", QStringLiteral("/api/orders"));
        QCOMPARE(posts.size(), 2);
        QCOMPARE(sandbox::bodyOf(posts[0])["request_id"], sandbox::bodyOf(posts[1])["request_id"]);
        const Json table = runTask(m_api->pos().getTable(QStringLiteral("t-a2")));
        QCOMPARE(table["order"]["items"].size(), 1u);
        QCOMPARE(menu.sentItemsModel()->count(), 1);
        // The next send is a new one.
        menu.addItemById(QStringLiteral("m-nuoc-dua"));
        send(menu);
        QVERIFY(sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/orders"))[2])["request_id"]
                != sandbox::bodyOf(posts[0])["request_id"]);
        QCOMPARE(runTask(m_api->pos().getTable(QStringLiteral("t-a2")))["order"]["items"].size(), 2u);
    }

    // Two kiosks and a till on one table, each adding a coconut water; the first kiosk's send is
    // lost (taken with its answer lost, or never arrived). After its read-back and retry, and the
    // staff's confirmation, the kitchen has each guest's and the till's coconut water once.
    void twoKiosksAndATillOnOneTable_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("answer lost") << QByteArray(R"({"method":"POST","path":"/api/orders","drop_reply":true})");
        QTest::newRow("never arrived") << QByteArray(R"({"method":"POST","path":"/api/orders","drop":true})");
    }
    void twoKiosksAndATillOnOneTable()
    {
        QFETCH(QByteArray, script);
        auto &first = open(args(QStringLiteral("vi")));
        SelfOrderMenuScreenState second(SelfOrderKiosk::fromArgs(args(QStringLiteral("en"))), args(QStringLiteral("en")),
                                        *m_store, *m_shell, *m_socket, [this] { return m_now; });
        QSignalSpy loaded(&second, &SelfOrderMenuScreenState::loadFinished);
        second.start();
        QVERIFY(loaded.wait(5000));
        first.addItemById(QStringLiteral("m-nuoc-dua"));
        second.addItemById(QStringLiteral("m-nuoc-dua"));

        sandbox::clearRequests();
        sandbox::script(Json::parse(script.toStdString()));
        QSignalSpy firstDone(&first, &SelfOrderMenuScreenState::sendFinished);
        first.sendOrder();
        // The lost send is the first kiosk's: it reached the server before anything else.
        QTRY_COMPARE_WITH_TIMEOUT(menuStateCount("POST", QStringLiteral("/api/orders")), 1, 10000);
        // While the first kiosk waits for its lost answer, the second kiosk and the till send the same dish.
        send(second);
        Json water = {{"menu_item_id", "m-nuoc-dua"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}};
        Json body = {{"table_id", "t-a2"}, {"source", "cashier"}, {"items", Json::array({water})}};
        runTask(m_api->pos().createOrUpdateOrder(body));
        QVERIFY(firstDone.count() > 0 || firstDone.wait(15000));
        if (!first.cartEmpty())
            send(first); // not found on the server: the guest sends again
        QVERIFY(first.cartEmpty());
        QVERIFY(second.cartEmpty());

        const Json order = runTask(m_api->pos().getTable(QStringLiteral("t-a2")))["order"];
        runTask(m_api->pos().confirmOrderItems(soText(order["id"])));
        const Json board = runTask(m_api->getJson(QStringLiteral("/api/kds/all"), QStringLiteral("kds")));
        int waters = 0;
        for (const Json &ticket : board)
            waters += ticket["id"].is_string() && soText(ticket.value("name", Json())) == QStringLiteral("Dừa tươi Bến Tre") ? 1 : 0;
        QCOMPARE(waters, 3);
        QSet<QString> requestIds;
        for (const Json &line : order["items"])
            requestIds.insert(soText(line.value("request_id", Json())));
        QCOMPARE(requestIds, (QSet<QString>{first.sendRequestId(), second.sendRequestId(), QString()}));
        second.close();
    }

    // The page is closed (the bill was paid meanwhile) while a send whose answer was lost is read
    // back: the table's reply is not applied to the closed page.
    void closedWhileALostSendIsReadBack()
    {
        auto &menu = open(args(QStringLiteral("vi")));
        menu.addItemById(QStringLiteral("m-nuoc-dua"));
        const QString table = QStringLiteral("/api/tables/t-a2");
        sandbox::script({{"method", "POST"}, {"path", "/api/orders"}, {"drop_reply", true}});
        // The page's read-back and this test's read after it, both held back.
        sandbox::script({{"method", "GET"}, {"path", sstr(table)}, {"delay_ms", 800}, {"times", 2}});
        QSignalSpy sent(&menu, &SelfOrderMenuScreenState::sendFinished);
        menu.sendOrder();
        QTRY_COMPARE_WITH_TIMEOUT(menuStateCount("GET", table), 1, 10000);
        menu.close();
        // Answered after the page's read: the server took the line.
        const Json after = runTask(m_api->pos().getTable(QStringLiteral("t-a2")));
        QCOMPARE(after["order"]["items"].size(), 1u);
        runTask(m_api->pos().getTables()); // a round trip behind anything the reply set off
        QVERIFY(!menu.hasOrder());
        QCOMPARE(sent.count(), 0);
        QCOMPARE(menuStateCount("POST", QStringLiteral("/api/orders")), 1);
    }

    void theRefreshAndTheEvents()
    {
        auto &menu = open(args(QStringLiteral("vi")));
        // No order yet: no request, and events other than a reconnection are ignored.
        menu.refreshOrder();
        menu.onSocketEvent(QStringLiteral("order:updated"), Json::parse(R"({"id":"ord-1","total":5})"));
        QVERIFY(!menu.hasOrder());
        QCOMPARE(menuStateCount("GET", QStringLiteral("/api/orders/ord-1")), 0);

        const Json order = guestOrder();
        const std::string id = order["id"].get<std::string>();
        auto &resumed = open(args(QStringLiteral("vi"), nullptr, Json::array(), order));
        resumed.onSocketEvent(QStringLiteral("order:updated"), {{"id", "ord-other"}, {"total", 1}});
        QCOMPARE(resumed.totalText(), QStringLiteral("đ130000"));
        resumed.onSocketEvent(QStringLiteral("order:updated"), {{"id", id}, {"total", "120000"}});
        QCOMPARE(resumed.totalText(), QStringLiteral("đ120000"));
        QCOMPARE(resumed.sentItemsModel()->count(), 1);
        // The refresh reads the server's order back.
        QSignalSpy refreshed(&resumed, &SelfOrderMenuScreenState::refreshFinished);
        resumed.refreshOrder();
        QVERIFY(refreshed.wait(5000));
        QCOMPARE(resumed.totalText(), QStringLiteral("đ130000"));
        QCOMPARE(menuStateCount("GET", QStringLiteral("/api/orders/") + QString::fromStdString(id)), 1);

        resumed.onSocketEvent(QStringLiteral("payment:done"), {{"order_id", "ord-other"}});
        QVERIFY(!resumed.isClosed());
        resumed.onSocketEvent(QStringLiteral("payment:done"), {{"order_id", id}});
        QVERIFY(resumed.isClosed());
        // Nothing reaches a closed page.
        resumed.onSocketEvent(QStringLiteral("order:updated"), {{"id", id}, {"total", 1}});
        QCOMPARE(resumed.totalText(), QStringLiteral("đ130000"));
    }

    // "payment:done" of the table's order never leaves the guests' pages: with the payment page on
    // top the menu leaves it to finish; otherwise the kiosk goes back to the table's welcome page (a
    // resumed table, opened straight into its menu, gets one), never to the tables or the launcher.
    void aPaidBillStaysOnTheGuestsPages_data()
    {
        QTest::addColumn<QStringList>("below"); // pages under the menu, after the launcher
        QTest::addColumn<bool>("payOnTop");
        QTest::addColumn<QStringList>("after");
        const QString table = SelfOrderRoutes::kTableKey, welcome = SelfOrderRoutes::kWelcomeKey,
                      phone = SelfOrderRoutes::kPhoneKey;
        QTest::newRow("new guests") << QStringList{table, welcome, phone} << false
                                    << QStringList{"", "/so-table", "/so-lang"};
        QTest::newRow("a resumed table") << QStringList{table} << false << QStringList{"", "/so-table", "/so-lang"};
        QTest::newRow("on the payment page") << QStringList{table, welcome, phone} << true
                                             << QStringList{"", "/so-table", "/so-lang", "/so-phone", "/so-menu", "/so-pay"};
    }
    void aPaidBillStaysOnTheGuestsPages()
    {
        QFETCH(QStringList, below);
        QFETCH(bool, payOnTop);
        QFETCH(QStringList, after);
        const Json order = guestOrder();
        AppNavigator &nav = m_shell->navigator();
        nav.replaceAll(QStringLiteral("launcher"));
        for (const QString &key : below)
            nav.open(key);
        nav.open(SelfOrderRoutes::kMenuKey);
        if (payOnTop)
            nav.open(SelfOrderRoutes::kPayKey);
        auto &menu = open(args(QStringLiteral("vi"), nullptr, Json::array(), order));
        menu.onSocketEvent(QStringLiteral("payment:done"), {{"order_id", order["id"]}});
        QCOMPARE(nav.routeNames(), after);
        QCOMPARE(menu.isClosed(), !payOnTop);
        if (!below.contains(SelfOrderRoutes::kWelcomeKey) && !payOnTop) {
            // The welcome page opened for the resumed table is the table's.
            QCOMPARE(nav.currentArgs().value(QStringLiteral("table")).toMap().value(QStringLiteral("id")).toString(),
                     QStringLiteral("t-a2"));
            QVERIFY(!nav.currentArgs().value(QStringLiteral("token")).toString().isEmpty());
        }
    }

    // A picture-book button: a dish with a choice the guest must make opens its detail (never added
    // without it, at the base price); a dish with nothing to choose goes in with a short word.
    void aBookButtonAddsOrOpensTheDetail()
    {
        auto &menu = open(args(QStringLiteral("en")));
        menu.addItemById(QStringLiteral("m-cf-den"));
        QVERIFY(menu.detailOpen());
        QVERIFY(menu.cartEmpty());
        menu.addDetailItem();
        QCOMPARE(menu.cartLines().lines().size(), 1);
        QCOMPARE(menu.cartLines().lines()[0].item.modifiers.size(), 1); // the size
        menu.addItemById(QStringLiteral("m-nuoc-dua"));
        QVERIFY(!menu.detailOpen());
        QCOMPARE(cartIds(menu).last(), QStringLiteral("m-nuoc-dua×1"));
        QCOMPARE(menu.messageBar()->text(), QStringLiteral("Added: Fresh coconut"));
        menu.addItemById(QStringLiteral("m-unknown"));
        QCOMPARE(menu.cartLines().size(), 2);
    }

    void aSecondTapWithin300msIsTheSameTap()
    {
        auto &menu = open(args(QStringLiteral("vi")));
        SoMenuItem coconut;
        coconut.id = QStringLiteral("m-nuoc-dua");
        coconut.price = 35000;
        SoMenuItem flan;
        flan.id = QStringLiteral("m-flan");
        menu.showItem(coconut);
        m_now += 299;
        menu.showItem(coconut);
        menu.showItem(flan); // another card: handled
        QCOMPARE(cartIds(menu), (QStringList{QStringLiteral("m-nuoc-dua×1"), QStringLiteral("m-flan×1")}));
        m_now += 301;
        menu.showItem(coconut);
        QCOMPARE(cartIds(menu).first(), QStringLiteral("m-nuoc-dua×2"));
    }

    void aGroupBelowItsMinimumBlocksTheAdd()
    {
        sandbox::script({{"method", "GET"}, {"path", "/api/menu"}, {"body", menuStateScriptedMenu()}});
        auto &menu = open(args(QStringLiteral("vi")));
        menu.showMenuItem(1);
        QCOMPARE(menu.detailName(), QStringLiteral("Gỏi"));
        QCOMPARE(menu.detailTopGroups()[0].toMap().value("hint").toString(), QStringLiteral("(chọn tối thiểu 2, tối đa 3)"));
        menu.toggleOption(QStringLiteral("rau"), QStringLiteral("a"));
        menu.addDetailItem();
        QCOMPARE(menu.messageBar()->text(), QStringLiteral("Vui lòng chọn: Rau"));
        QVERIFY(menu.detailOpen());
        QVERIFY(menu.cartEmpty());
        menu.toggleOption(QStringLiteral("rau"), QStringLiteral("b"));
        menu.addDetailItem();
        QVERIFY(!menu.detailOpen());
        QCOMPARE(menu.cartModel()->rows()[0].value("modsText").toString(), QStringLiteral("Húng · Ngò"));
    }

    void notesOfLinesAndComponents()
    {
        auto &menu = open(args(QStringLiteral("vi")));
        menu.addItemById(QStringLiteral("m-nuoc-dua"));
        menu.addItemById(QStringLiteral("m-flan"));
        m_dialogs->answer(SelfOrderRoutes::kNoteKey, QStringLiteral("ít đá"));
        menu.editNote(1);
        QTRY_COMPARE(menu.cartModel()->rows()[1].value("note").toString(), QStringLiteral("ít đá"));
        // A note of blanks clears it; the line is found again after the line above it went.
        m_dialogs->script(SelfOrderRoutes::kNoteKey, [&menu](DialogState &dialog) {
            menu.changeQty(0, 0);
            dialog.finish(QStringLiteral("   "));
        });
        menu.editNote(1);
        QTRY_COMPARE(menu.cartModel()->count(), 1);
        QTRY_COMPARE(menu.cartModel()->rows()[0].value("note").toString(), QString());
        // A plain add after a note makes a new line.
        m_dialogs->answer(SelfOrderRoutes::kNoteKey, QStringLiteral("nóng"));
        menu.editNote(0);
        QTRY_COMPARE(menu.cartModel()->rows()[0].value("note").toString(), QStringLiteral("nóng"));
        menu.addItemById(QStringLiteral("m-flan"));
        QCOMPARE(menu.cartModel()->count(), 2);
    }
};

QTEST_MAIN(TestSelfOrderMenuState)
#include "tst_self_order_menu_state.moc"
