// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// A shop's day with trouble, in the real application driven through its screens. At the counter the
// customer display (the real display program on an X server with two screens) is killed mid-sale: the
// till goes on, and the next open brings the display back with the cart as it stands. A save of the
// sale tab answered 500 keeps the till's lines, and the next change saves them all. A second till (a
// peer process) edits the same tab while this till's save is held up: the refused save lays this
// till's scan onto the server's copy, so both tills' lines stay. Then a guest at the self-order kiosk sends her
// order and the reply is lost after the server took it: the kiosk reads the table back and the
// order is on the server once. Back at the counter, a return of two tea boxes from a bill with a voucher
// loses its reply after the server took one box, and the cashier raises it to two: the till reads the
// bill's returns back, says the server recorded one box at its share of the voucher, and sends nothing
// more. Each step leaves build/journey/shopfault-till1-NN-<step>.png (the display's
// screens: shopfault-screen-<n>-<step>.png) and checks what the server holds.
#include "counter_steps.h"
#include "journey_app.h"
#include "launcher_screen_state.h"
#include "peer.h"
#include "x_screens.h"
#include "providers/customer_display_controller.h"
#include "providers/second_screen.h"
#include "retail_screen_state.h"
#include "root/tillora_pos_app_state.h"
#include "support/run_task.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"

#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickView>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QtTest/QTest>

using journey::cartNames;
using journey::JourneyApp;
using journey::scan;
using journey::Peer;
using journey::PeerLink;
using journey::ServerDay;

namespace {

constexpr char kRobusta[] = "8936012300017";   // Cà phê hạt Robusta 250g
constexpr char kArabica[] = "8936012300024";   // Cà phê hạt Arabica Cầu Đất 500g
constexpr char kLotusTea[] = "8936012300048";  // Trà sen Tây Hồ (hộp 100g)
constexpr char kCoconutCandy[] = "8936012300079"; // Kẹo dừa Bến Tre 400g
constexpr char kOolong[] = "8936012300055";    // Trà ô long Bảo Lộc 200g

// A till's request to the sandbox's API, signed in as the cashier (the control API has no view of
// the shared tabs; the server's copy is what any till reads).
Json asTill(const QByteArray &method, const QString &path, const QByteArray &body = {})
{
    static QByteArray token;
    const auto send = [](const QByteArray &verb, const QString &to, const QByteArray &body, const QByteArray &auth) {
        QNetworkRequest req(QUrl(sandbox::baseUrl() + to));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        req.setRawHeader("x-branch-id", "sala");
        if (!auth.isEmpty())
            req.setRawHeader("x-auth-token", auth);
        QNetworkReply *reply = sandbox::network().sendCustomRequest(req, verb, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        const Json out = parseJson(reply->readAll());
        reply->deleteLater();
        return out;
    };
    if (token.isEmpty()) {
        const Json login = send("POST", QStringLiteral("/api/login"),
                                R"({"username":"thungan.lan","pin":"1357","branch_id":"sala"})", {});
        if (login.is_object())
            token = QByteArray::fromStdString(login.value("token", std::string()));
    }
    return send(method, path, body, token);
}

// The row of the return tab that shows this product; -1 when none.
int returnRowOf(const JourneyApp &app, const QString &name)
{
    QQuickItem *rows = app.find(QStringLiteral("retailReturnRows"));
    QList<QQuickItem *> todo;
    if (rows)
        todo.append(rows);
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        if (item->property("name").toString() == name && item->property("entry").isValid() && JourneyApp::visibleChain(item))
            return item->property("entry").toInt();
        todo.append(item->childItems());
    }
    return -1;
}

// "sku-id xQTY" of each line the server holds for the tab, in the tab's order.
QStringList serverTab(int slot)
{
    QStringList out;
    const Json carts = asTill("GET", QStringLiteral("/api/retail/carts")).value("carts", Json::array());
    for (const Json &cart : carts) {
        if (cart.value("slot", 0) != slot)
            continue;
        for (const Json &line : cart.value("lines", Json::array()))
            out << QStringLiteral("%1 x%2").arg(qstr(line.value("sku", Json::object()).value("id", std::string()))).arg(line.value("qty", 0));
    }
    return out;
}

// Signs in and opens the counter with its products shown.
bool openCounter(JourneyApp &app, const QString &staff, const QString &pin)
{
    return app.started() && journey::signIn(app, staff, pin) && app.tap(QStringLiteral("tile_retail"))
        && QTest::qWaitFor([&] { return app.shown(QStringLiteral("skuTile_0")); }, 15000);
}

// The index of the tab chip of this slot; -1 when there is none.
int chipOfSlot(const JourneyApp &app, int slot)
{
    for (int i = 0; QQuickItem *chip = app.find(QStringLiteral("retailTab_%1").arg(i)); ++i) {
        if (chip->property("modelData").toMap().value(QStringLiteral("slot")).toInt() == slot)
            return i;
    }
    return -1;
}

// The kiosk's page stack takes no taps while a page fades in or out.
bool kioskTap(JourneyApp &app, const QString &name)
{
    return QTest::qWaitFor([&] { return app.find(QStringLiteral("pages")) && !app.prop(QStringLiteral("pages"), "busy").toBool(); }, 10000)
        && app.tap(name);
}

// The guest puts the dish of this menu card in her cart, in size M.
bool addDishInSizeM(JourneyApp &app, int card)
{
    // A message's bar lies over the foot of the dish's panel: she taps it away.
    return journey::kioskMessageTappedAway(app)
        && kioskTap(app, QStringLiteral("menuCard_%1").arg(card))
        && QTest::qWaitFor([&] { return app.shown(QStringLiteral("detailPanel")); }, 10000)
        && app.tap(QStringLiteral("option_size_m")) && app.tap(QStringLiteral("detailAdd"))
        && QTest::qWaitFor([&] { return !app.shown(QStringLiteral("detailPanel")) && app.prop(QStringLiteral("sendButton"), "enabled").toBool(); }, 10000);
}

// The lines of the guests' orders at A2 as the server holds them; the guests' orders there are one.
QStringList guestLines()
{
    QList<Json> orders;
    const ServerDay day = ServerDay::read();
    for (const Json &order : day.orders()) {
        if (order.value("table_code", std::string()) == "A2")
            orders << order;
    }
    return orders.size() == 1 ? ServerDay::linesOf(orders[0]) : QStringList{QStringLiteral("%1 orders").arg(orders.size())};
}

// The picture of the guests' screen (the second); null when it could not be taken.
QImage guestScreen(const journey::XScreens &screens, const QString &step)
{
    return screens.grab(QStringLiteral("shopfault-screen-"), step).value(1);
}

bool blank(const QImage &image)
{
    return image.isNull() || image.pixelColor(image.width() / 2, image.height() / 2) == QColor(Qt::black);
}

} // namespace

class TestJourneyShopFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!PeerLink::active())
            sandbox::reset();
    }

    void aShopDayWithTrouble()
    {
        if (!journey::XScreens::installed())
            QSKIP("Xvfb is not installed");
        journey::XScreens screens;
        QVERIFY(screens.up());
        JourneyApp app(QStringLiteral("shopfault-till1-"), QSize(1366, 768));
        QVERIFY(openCounter(app, QStringLiteral("Nguyễn Thị Lan"), QStringLiteral("1357")));
        QVERIFY(app.shot(QStringLiteral("counter")));
        QVERIFY(app.shown(QStringLiteral("retailShiftStrip")));
        QVERIFY(app.tap(QStringLiteral("retailShiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("denomField_0")), 10000);
        QVERIFY(app.type(QStringLiteral("denomField_0"), QStringLiteral("1")));
        QVERIFY(app.tap(QStringLiteral("openShiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("shiftDialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("retailShiftStrip")), 10000);
        QCOMPARE(ServerDay::read().expectedCash(), 500000);

        // The guests' display, fed by the application's own controller.
        CustomerDisplayController *controller = journey::customerDisplayOf(app.window());
        QVERIFY(controller);
        const quint16 port = journey::freeLoopbackPort();
        QVERIFY(port);
        SecondScreen display(SecondScreenOptions{
            .program = journey::displayHostProgram(),
            .port = port,
            .timers = {},
            .token = {}});
        QSignalSpy pushes(&display, &SecondScreen::pushed);
        screens.onIt([&] { runTask(display.open(controller)); });
        QVERIFY(display.windowOpen());

        // A first scan: the till, the display and the server's tab show it.
        QVERIFY(scan(app, kRobusta));
        QTRY_COMPARE_WITH_TIMEOUT(cartNames(app), QStringList{QStringLiteral("Cà phê hạt Robusta 250g")}, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(serverTab(1), QStringList{QStringLiteral("sku-cf-hat-250 x1")}, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->data().items.size(), qsizetype(1), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!pushes.isEmpty() && pushes.last().at(0).toBool(), 10000);
        QImage oneLine;
        QVERIFY(QTest::qWaitFor([&] { return !blank(oneLine = guestScreen(screens, QStringLiteral("one-line"))); }, 20000));
        QVERIFY(app.shot(QStringLiteral("display-one-line")));

        // The display process dies mid-sale. The till sells on: the next scan is on screen and saved.
        QVERIFY(display.process());
        display.process()->kill();
        QTRY_VERIFY_WITH_TIMEOUT(!display.windowOpen(), 10000);
        QVERIFY(scan(app, kArabica));
        QTRY_COMPARE_WITH_TIMEOUT(cartNames(app).size(), qsizetype(2), 10000);
        QCOMPARE(cartNames(app).at(1), QStringLiteral("Cà phê hạt Arabica Cầu Đất 500g"));
        QTRY_COMPARE_WITH_TIMEOUT(serverTab(1), (QStringList{"sku-cf-hat-250 x1", "sku-cf-hat-500 x1"}), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->data().items.size(), qsizetype(2), 10000);
        // The X server lets go of a killed client's window in its own time.
        QVERIFY(QTest::qWaitFor([&] { return blank(guestScreen(screens, QStringLiteral("gone"))); }, 10000));
        QVERIFY(app.shot(QStringLiteral("display-gone-till-sells-on")));

        // The next open starts a new display, which shows the cart as it stands now.
        pushes.clear();
        screens.onIt([&] { runTask(display.open(controller)); });
        QVERIFY(display.windowOpen());
        QTRY_VERIFY_WITH_TIMEOUT(!pushes.isEmpty() && pushes.last().at(0).toBool(), 10000);
        QImage back;
        QVERIFY(QTest::qWaitFor([&] {
            back = guestScreen(screens, QStringLiteral("back"));
            return !blank(back) && back != oneLine;
        }, 20000));
        QVERIFY(app.shot(QStringLiteral("display-back")));

        // A save of the tab answered 500: the till keeps its three lines and saves them again (on its
        // next change or tick); the cashier's next change lands on top of them.
        sandbox::script({{"method", "POST"}, {"path", "/api/retail/cart/1"}, {"status", 500},
                         {"body", {{"error", "Máy chủ đang bận"}}}});
        const qsizetype savesBefore = sandbox::logged("POST", QStringLiteral("/api/retail/cart/1")).size();
        QVERIFY(scan(app, kLotusTea));
        QTRY_VERIFY_WITH_TIMEOUT(sandbox::logged("POST", QStringLiteral("/api/retail/cart/1")).size() > savesBefore, 10000);
        const Json refused = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/retail/cart/1")).at(savesBefore));
        QCOMPARE(refused["snapshot"]["lines"].size(), size_t(3));
        const QStringList threeLines{"sku-cf-hat-250 x1", "sku-cf-hat-500 x1", "sku-tra-sen-hop x1"};
        QTRY_COMPARE_WITH_TIMEOUT(serverTab(1), threeLines, 15000);
        QCOMPARE(cartNames(app), (QStringList{QStringLiteral("Cà phê hạt Robusta 250g"), QStringLiteral("Cà phê hạt Arabica Cầu Đất 500g"),
                                              QStringLiteral("Trà sen Tây Hồ (hộp 100g)")}));
        QVERIFY(app.shot(QStringLiteral("save-refused-lines-kept")));
        QVERIFY(app.tap(QStringLiteral("cartLinePlus_0")));
        QTRY_COMPARE_WITH_TIMEOUT(serverTab(1), (QStringList{"sku-cf-hat-250 x2", "sku-cf-hat-500 x1", "sku-tra-sen-hop x1"}), 10000);
        QCOMPARE(app.textOf(QStringLiteral("cartLineQty_0")), QStringLiteral("2"));
        QVERIFY(app.shot(QStringLiteral("saved-again")));

        runTask(display.close());

        // A second till opens the same tab.
        Peer till2(QStringLiteral("tst_journey_shop_faults"), QStringLiteral("secondTill"));
        QVERIFY(till2.started());
        QVERIFY(till2.heard(QStringLiteral("tab-seen"), 90000));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("retailTabOtherDevice_%1").arg(chipOfSlot(app, 1))), 30000);
        QVERIFY(app.shot(QStringLiteral("second-till-on-the-tab")));

        // Both tills change the tab at once: this till's news of the other's change is late (its
        // real-time connection is down) and its own save is held up at the server while the other
        // till's save lands. The held save is refused for its version: this till lays its candy onto
        // the server's copy, with the other till's tea in it, and saves that; no scan is lost.
        journey::control(QStringLiteral("socket-config"), {{"silent", true}});
        journey::control(QStringLiteral("sockets/disconnect"));
        sandbox::hold("POST", QStringLiteral("/api/retail/cart/1"));
        const qsizetype savesAtConflict = sandbox::logged("POST", QStringLiteral("/api/retail/cart/1")).size();
        QVERIFY(scan(app, kCoconutCandy));
        QTRY_COMPARE_WITH_TIMEOUT(sandbox::logged("POST", QStringLiteral("/api/retail/cart/1")).size(), savesAtConflict + 1, 10000);
        QCOMPARE(cartNames(app).size(), qsizetype(4));
        till2.say(QStringLiteral("scan"));
        QVERIFY(till2.heard(QStringLiteral("scanned")));
        const QStringList otherTills{"sku-cf-hat-250 x2", "sku-cf-hat-500 x1", "sku-tra-sen-hop x1", "sku-tra-olong x1"};
        QCOMPARE(serverTab(1), otherTills);
        QVERIFY(app.shot(QStringLiteral("both-tills-edit")));
        QCOMPARE(journey::control(QStringLiteral("release"), {{"method", "POST"}, {"path", "/api/retail/cart/1"}}).value("released", 0), 1);
        QTRY_COMPARE_WITH_TIMEOUT(cartNames(app).value(3), QStringLiteral("Trà ô long Bảo Lộc 200g"), 20000);
        QCOMPARE(cartNames(app).size(), qsizetype(5));
        QCOMPARE(cartNames(app).value(4), QStringLiteral("Kẹo dừa Bến Tre 400g"));
        const QStringList bothTills{"sku-cf-hat-250 x2", "sku-cf-hat-500 x1", "sku-tra-sen-hop x1", "sku-tra-olong x1", "sku-keo-dua x1"};
        QTRY_COMPARE_WITH_TIMEOUT(serverTab(1), bothTills, 10000);
        QVERIFY(app.shot(QStringLiteral("conflict-merged")));
        QVERIFY(app.tap(QStringLiteral("cartLinePlus_0")));
        QTRY_COMPARE_WITH_TIMEOUT(serverTab(1),
                                  (QStringList{"sku-cf-hat-250 x3", "sku-cf-hat-500 x1", "sku-tra-sen-hop x1", "sku-tra-olong x1", "sku-keo-dua x1"}), 10000);
        journey::control(QStringLiteral("socket-config"), {{"reject", nullptr}, {"silent", false}});
        till2.say(QStringLiteral("done"));
        QVERIFY(till2.passed());

        // A paid bill of two tea boxes with 30 000đ off the bill comes back: one box is returned, the
        // reply is lost after the server took it, and the cashier raises the return to two boxes.
        const Json sale = asTill("POST", QStringLiteral("/api/retail/checkout"),
                                 R"({"client_request_id":"shopfault-tea","items":[{"sku_id":"sku-tra-sen-hop","qty":2}],)"
                                 R"("voucher_id":"v-giam30k","payments":[{"method":"cash","amount":270000}]})");
        const QString teaBill = qstr(sale.value("order_id", std::string()));
        QVERIFY2(!teaBill.isEmpty(), sale.dump().c_str());
        QVERIFY(app.tap(QStringLiteral("retailHistoryButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("salesHistoryDialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("historyRow_") + teaBill), 10000);
        QVERIFY(app.tap(QStringLiteral("historyRow_") + teaBill));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("refundButton")), 10000);
        QVERIFY(app.tap(QStringLiteral("refundButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("refundReasonDialog")), 10000);
        QVERIFY(app.type(QStringLiteral("refundReasonField"), QStringLiteral("Hộp bị móp")));
        QVERIFY(app.tap(QStringLiteral("confirmRefundButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("retailReturnPane")), 10000);
        int tea = -1;
        QTRY_VERIFY_WITH_TIMEOUT((tea = returnRowOf(app, QStringLiteral("Trà sen Tây Hồ (hộp 100g)"))) >= 0, 10000);
        QVERIFY(app.tap(QStringLiteral("returnPlus_%1").arg(tea)));
        sandbox::script({{"method", "POST"}, {"path", sstr(QStringLiteral("/api/retail/%1/return").arg(teaBill))}, {"drop_reply", true}});
        QVERIFY(app.tap(QStringLiteral("retailReturnButton")));
        QTRY_VERIFY_WITH_TIMEOUT(sandbox::logged("POST", QStringLiteral("/api/retail/%1/return").arg(teaBill)).size() == 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.prop(QStringLiteral("retailReturnButton"), "enabled").toBool(), 20000);
        QVERIFY(app.shot(QStringLiteral("return-reply-lost")));
        QVERIFY(app.tap(QStringLiteral("returnPlus_%1").arg(tea)));
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("returnQty_%1").arg(tea)), QStringLiteral("2"), 10000);
        QVERIFY(app.tap(QStringLiteral("retailReturnButton")));
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("returnQty_%1").arg(tea)), QStringLiteral("0"), 15000);
        QVERIFY(app.shot(QStringLiteral("return-read-back")));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/retail/%1/return").arg(teaBill)).size(), qsizetype(1));
        const Json teaReturns = asTill("GET", QStringLiteral("/api/retail/%1/returns").arg(teaBill));
        QVERIFY2(teaReturns.is_array() && teaReturns.size() == 1, teaReturns.dump().c_str());
        QCOMPARE(teaReturns[0]["items"][0]["qty"], Json(1));
        // The box refunds what it was paid: half of the bill after its voucher.
        QCOMPARE(teaReturns[0]["refund_total"], Json(135000));
        // One box is left to return on the tab.
        QVERIFY(app.shown(QStringLiteral("retailReturnPane")));

        // The self-order kiosk at A2, set up by the waiter: a guest in English, checked in by phone,
        // sends a dish. The server takes the order but the reply is lost: the kiosk reads the table
        // back, tells her it is sent, and the order is there once. Her next dish joins it.
        // The desktop's launcher offers no kiosk tile (a guest tablet starts there): the waiter's
        // session opens the module as the tablet does.
        QVERIFY(app.tap(QStringLiteral("topBarBrand")));
        QVERIFY(app.tap(QStringLiteral("signOutButton")));
        QVERIFY(journey::signIn(app, QStringLiteral("Lê Văn Minh"), QStringLiteral("2468")));
        QQuickItem *launcherScreen = app.find(QStringLiteral("launcherScreen"));
        auto *launcher = launcherScreen ? launcherScreen->property("state").value<LauncherScreenState *>() : nullptr;
        QVERIFY(launcher);
        launcher->openModule(QStringLiteral("ipad"));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("table_t-a2")), 15000);
        QVERIFY(app.shot(QStringLiteral("kiosk-tables")));
        QVERIFY(kioskTap(app, QStringLiteral("table_t-a2")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("selfOrderWelcomeScreen")), 10000);
        QVERIFY(kioskTap(app, QStringLiteral("lang_en")));
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("welcomeTitle")), QStringLiteral("Welcome!"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.prop(QStringLiteral("startButton"), "opacity").toDouble(), 1.0, 10000);
        QVERIFY(app.shot(QStringLiteral("kiosk-welcome")));
        QVERIFY(kioskTap(app, QStringLiteral("startButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("selfOrderPhoneScreen")), 10000);
        QVERIFY(app.type(QStringLiteral("phoneField"), QStringLiteral("0903123456")));
        QVERIFY(kioskTap(app, QStringLiteral("continueButton")));
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("menuMessage")), QStringLiteral("Hello Trần Ngọc Anh!  ·  Points: 295"), 10000);
        QVERIFY(addDishInSizeM(app, 0));
        QVERIFY(app.shot(QStringLiteral("kiosk-cart")));
        sandbox::script({{"method", "POST"}, {"path", "/api/orders"}, {"drop_reply", true}});
        QVERIFY(app.tap(QStringLiteral("sendButton")));
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("menuMessage")), QStringLiteral("Your order is on its way to the kitchen!"), 15000);
        QVERIFY(app.shown(QStringLiteral("sentRow_0")));
        QVERIFY(app.shot(QStringLiteral("kiosk-lost-reply-sent-once")));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/orders")).size(), qsizetype(1));
        QCOMPARE(guestLines(), QStringList{"m-cf-den x1 pending_confirm"});

        QVERIFY(addDishInSizeM(app, 1));
        QVERIFY(app.tap(QStringLiteral("sendButton")));
        QTRY_COMPARE_WITH_TIMEOUT(guestLines(), (QStringList{"m-cf-den x1 pending_confirm", "m-cf-sua x1 pending_confirm"}), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("sentRow_1")), 10000);
        QVERIFY(!app.find(QStringLiteral("sentRow_2")));
        QVERIFY(app.shot(QStringLiteral("kiosk-second-dish")));

        QCOMPARE(app.takeWarnings(), QStringList());
    }

    // The second till of the conflict, run by the journey as a process of its own.
    void secondTill()
    {
        if (!PeerLink::active())
            QSKIP("the shop fault journey's second till");
        PeerLink link;
        JourneyApp app(QStringLiteral("shopfault-till2-"), QSize(1366, 768));
        QVERIFY(openCounter(app, QStringLiteral("Trần Thị Hoa"), QStringLiteral("8642")));
        int chip = -1;
        QTRY_VERIFY_WITH_TIMEOUT((chip = chipOfSlot(app, 1)) >= 0, 15000);
        QVERIFY(app.tap(QStringLiteral("retailTab_%1").arg(chip)));
        QTRY_COMPARE_WITH_TIMEOUT(cartNames(app).size(), qsizetype(3), 15000);
        QVERIFY(app.shot(QStringLiteral("tab-seen")));
        link.say(QStringLiteral("tab-seen"));

        QVERIFY(link.heard(QStringLiteral("scan")));
        QVERIFY(scan(app, kOolong));
        QTRY_COMPARE_WITH_TIMEOUT(serverTab(1).value(3), QStringLiteral("sku-tra-olong x1"), 10000);
        QCOMPARE(cartNames(app).size(), qsizetype(4));
        QVERIFY(app.shot(QStringLiteral("other-till-saved")));
        link.say(QStringLiteral("scanned"));
        QVERIFY(link.heard(QStringLiteral("done"), 60000));
        QCOMPARE(app.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestJourneyShopFaults)
#include "tst_journey_shop_faults.moc"
