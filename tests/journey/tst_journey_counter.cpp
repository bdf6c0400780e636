// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// A sale at the retail counter in the real application, as a cashier rings it up: the branch, her
// tile and PIN, the counter from the launcher, the shift opened with its banknote count; two products
// scanned (the scanner types into the search field and ends with Enter) and a third searched and
// tapped; a bottled-drinks combo; the coffee's own voucher and a voucher on the whole bill; the beer
// at a manager's price; paid part in cash and the rest by a bank-transfer QR that the bank reports
// paid. The customer display (the real display program, on the second screen of an X server) shows
// the cart, then the QR with its amount, then "paid". A second till, started as a process of its own,
// sees the tab while it is being built. Later in the day the guest brings one product back: the
// return tab from the sales history, the refund in cash. Each step leaves
// build/journey/counter-till1-NN-<step>.png (the display's screens: counter-display-<n>-<step>.png) and
// checks what the server holds.
#include "counter_steps.h"
#include "journey_app.h"
#include "peer.h"
#include "x_screens.h"
#include "providers/customer_display_controller.h"
#include "providers/second_screen.h"
#include "root/tillora_pos_app_state.h"
#include "support/run_task.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "utils/fmt.h"

#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QQuickView>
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

// The products of the sale, as the fixtures sell them.
constexpr char kCoffeeCode[] = "8936012300017"; // Cà phê hạt Robusta 250g, 120 000đ, its own voucher HAT15
constexpr char kBeerCode[] = "8936012300123";   // Bia Sài Gòn Special lon, 20 000đ
const QString kCoffee = QStringLiteral("Cà phê hạt Robusta 250g");
const QString kBeer = QStringLiteral("Bia Sài Gòn Special lon");
const QString kTea = QStringLiteral("Trà sen Tây Hồ (hộp 100g)");

// A route of the server read as a signed-in manager of Sala reads it (the shared tabs, a bill's
// returns): what the tills themselves are answered.
Json counterRead(const QString &path)
{
    static QString token;
    if (token.isEmpty()) {
        const sandbox::Reply login = sandbox::request("POST", QStringLiteral("/api/login"),
                                                      {{"username", "quanly.hoa"}, {"pin", "8642"}, {"branch_id", "sala"}});
        token = qstr(login.json.value("token", std::string()));
    }
    QNetworkRequest req(QUrl(sandbox::baseUrl() + path));
    req.setRawHeader("x-auth-token", token.toUtf8());
    QNetworkReply *reply = sandbox::network().get(req);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return Json::parse(body.toStdString(), nullptr, false);
}

// The shared tab `slot` as the server holds it; null when it holds none.
Json sharedTab(int slot)
{
    const Json carts = counterRead(QStringLiteral("/api/retail/carts"));
    for (const Json &cart : carts["carts"]) {
        if (cart.value("slot", 0) == slot)
            return cart;
    }
    return Json();
}

// "sku xQTY" of a saved tab's lines, with " combo" for a combo's lines, " voucher" for a line with its
// own voucher and " @PRICE" for a price set by hand.
QStringList tabLines(const Json &tab)
{
    QStringList out;
    if (!tab.is_object())
        return out;
    for (const Json &l : tab["lines"]) {
        QString line = QStringLiteral("%1 x%2").arg(qstr(l["sku"].value("id", std::string()))).arg(l.value("qty", 0));
        if (l.contains("combo_id") && !l["combo_id"].is_null())
            line += QStringLiteral(" combo");
        if (l.contains("voucher_id") && l["voucher_id"].is_string())
            line += QStringLiteral(" voucher");
        if (l.contains("price_override") && l["price_override"].is_number())
            line += QStringLiteral(" @%1").arg(l["price_override"].get<qint64>());
        out << line;
    }
    return out;
}

// The cart line showing this product; -1 when none.
int lineOf(const JourneyApp &app, const QString &name)
{
    return int(cartNames(app).indexOf(name));
}

// The entry of the return tab's row of this product; -1 when none is shown.
int returnEntryOf(const JourneyApp &app, const QString &name)
{
    QQuickItem *rows = app.find(QStringLiteral("retailReturnRows"));
    if (!rows)
        return -1;
    QList<QQuickItem *> todo{rows};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        if (item->property("name").toString() == name && item->property("entry").isValid() && JourneyApp::visibleChain(item))
            return item->property("entry").toInt();
        todo.append(item->childItems());
    }
    return -1;
}

// The shown item whose text is exactly this (an option of an open drop-down).
QQuickItem *shownWithText(const JourneyApp &app, const QString &text)
{
    QList<QQuickItem *> todo{app.window()->contentItem()};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        if (item->property("text").toString() == text && JourneyApp::settled(item))
            return item;
        todo.append(item->childItems());
    }
    return nullptr;
}

} // namespace

class TestJourneyCounter : public QObject
{
    Q_OBJECT

    std::unique_ptr<journey::XScreens> m_x; // started by the sale, not by the second till's process
    QDir m_shots{QCoreApplication::applicationDirPath() + QStringLiteral("/../journey")};

    QList<QImage> grabScreens(const QString &step) { return m_x->grab(QStringLiteral("counter-display-"), step); }
    // The display's screen once it shows something other than `before`.
    QImage displayChangedFrom(const QImage &before, const QString &step)
    {
        QList<QImage> screens;
        (void)QTest::qWaitFor([&] {
            screens = grabScreens(step);
            return screens.size() == 2 && screens[1] != before;
        }, 20000);
        return screens.size() == 2 ? screens[1] : QImage();
    }

    // The way in and the counter from the launcher.
    static bool openCounter(JourneyApp &app, const QString &staff, const QString &pin, bool shots)
    {
        if (!journey::signIn(app, staff, pin, shots) || !app.tap(QStringLiteral("tile_retail")))
            return false;
        return QTest::qWaitFor([&] { return app.shown(QStringLiteral("skuTile_0")); }, 15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!PeerLink::active())
            sandbox::reset();
    }

    // The second till, run by the journey as a process of its own (ctest runs it alone too: it skips).
    void secondTill()
    {
        if (!PeerLink::active())
            QSKIP("the counter journey's second till");
        PeerLink link;
        JourneyApp app(QStringLiteral("counter-till2-"), QSize(1366, 768));
        QVERIFY(app.started());
        QVERIFY(openCounter(app, QStringLiteral("Trần Thị Hoa"), QStringLiteral("8642"), false));
        link.say(QStringLiteral("ready"));
        QVERIFY(link.heard(QStringLiteral("tab-built"), 120000));
        // The first tab shows what the cashier rang up on the other till, with that till's dot.
        QTRY_COMPARE_WITH_TIMEOUT(cartNames(app), (QStringList{kCoffee, kBeer, kTea}), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("retailTabOtherDevice_0")), 15000);
        QVERIFY(app.shot(QStringLiteral("open-tab")));
        link.say(QStringLiteral("tab-seen"));
        QCOMPARE(app.takeWarnings(), QStringList());
    }

    void aSaleAtTheCounter()
    {
        if (!journey::XScreens::installed())
            QSKIP("Xvfb is not installed");
        m_x = std::make_unique<journey::XScreens>();
        QVERIFY(m_x->up());
        m_shots.mkpath(QStringLiteral("."));
        for (const QString &old : m_shots.entryList({QStringLiteral("counter-display-*.png")}, QDir::Files))
            m_shots.remove(old);

        // The second till starts now: it signs in while this one does.
        Peer till2(QStringLiteral("tst_journey_counter"), QStringLiteral("secondTill"));
        QVERIFY(till2.started());

        JourneyApp app(QStringLiteral("counter-till1-"), QSize(1366, 768));
        QVERIFY(app.started());
        CustomerDisplayController *display = journey::customerDisplayOf(app.window());
        QVERIFY(display);

        // The display program goes to the X server's second screen; this process stays offscreen.
        const quint16 port = journey::freeLoopbackPort();
        QVERIFY(port);
        SecondScreen screen(SecondScreenOptions{.program = journey::displayHostProgram(), .port = port, .timers = {}, .token = {}});
        m_x->onIt([&] { runTask(screen.open(display)); });
        QVERIFY(screen.windowOpen());

        // The way in: the branch, her tile and PIN, the launcher, the counter, locked until the shift opens.
        QVERIFY(openCounter(app, QStringLiteral("Nguyễn Thị Lan"), QStringLiteral("1357"), true));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("retailShiftStrip")), 10000);
        QVERIFY(app.shot(QStringLiteral("counter-locked")));
        QCOMPARE(ServerDay::read().shifts().size(), size_t(0));
        QList<QImage> idle;
        QVERIFY(QTest::qWaitFor([&] {
            idle = grabScreens(QStringLiteral("idle"));
            return idle.size() == 2 && idle[1].pixelColor(512, 384) != QColor(Qt::black);
        }, 20000));

        // The shift: one 500 000 note and five 100 000 notes.
        QVERIFY(app.tap(QStringLiteral("retailShiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("denomField_2")), 10000);
        QVERIFY(app.type(QStringLiteral("denomField_0"), QStringLiteral("1")));
        QVERIFY(app.type(QStringLiteral("denomField_2"), QStringLiteral("5")));
        QTRY_COMPARE(app.textOf(QStringLiteral("countTotal")), QStringLiteral("1.000.000đ"));
        QVERIFY(app.shot(QStringLiteral("shift-count")));
        QVERIFY(app.tap(QStringLiteral("openShiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("shiftDialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("retailShiftStrip")), 10000);
        {
            const ServerDay day = ServerDay::read();
            QCOMPARE(day.shifts().size(), size_t(1));
            QCOMPARE(qstr(day.shift()["status"].get<std::string>()), QStringLiteral("open"));
            QCOMPARE(day.shift()["opening_cash"].get<qint64>(), 1000000);
        }
        QVERIFY(app.shot(QStringLiteral("shift-open")));

        // Two scans and a search: the coffee and the beer by their barcodes, the tea by its name.
        QVERIFY(scan(app, kCoffeeCode));
        QTRY_COMPARE_WITH_TIMEOUT(cartNames(app), QStringList{kCoffee}, 10000);
        QVERIFY(scan(app, kBeerCode));
        QTRY_COMPARE_WITH_TIMEOUT(cartNames(app), (QStringList{kCoffee, kBeer}), 10000);
        QVERIFY(app.type(QStringLiteral("retailSearch"), QStringLiteral("trà sen")));
        QTRY_VERIFY_WITH_TIMEOUT(app.prop(QStringLiteral("skuTile_0"), "name").toString() == kTea
                                     && !app.shown(QStringLiteral("skuTile_1")),
                                 10000);
        QVERIFY(app.shot(QStringLiteral("search")));
        QVERIFY(app.tap(QStringLiteral("skuTile_0")));
        QTRY_COMPARE_WITH_TIMEOUT(cartNames(app), (QStringList{kCoffee, kBeer, kTea}), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(tabLines(sharedTab(1)),
                                  (QStringList{"sku-cf-hat-250 x1", "sku-bia-sg x1", "sku-tra-sen-hop x1"}), 10000);
        QCOMPARE(app.textOf(QStringLiteral("retailPayTotal")), Fmt::money(120000 + 20000 + 150000));
        QVERIFY(app.shot(QStringLiteral("scanned")));

        // The customer display shows the cart.
        QTRY_COMPARE_WITH_TIMEOUT(display->data().mode, CustomerDisplayMode::Order, 10000);
        QCOMPARE(display->data().items.size(), 3);
        QCOMPARE(display->data().total, 290000.0);
        QVERIFY(!displayChangedFrom(idle[1], QStringLiteral("cart")).isNull());

        // The second till sees the open tab while it is being built.
        QVERIFY(till2.heard(QStringLiteral("ready"), 120000));
        till2.say(QStringLiteral("tab-built"));
        QVERIFY(till2.heard(QStringLiteral("tab-seen"), 60000));
        QVERIFY(till2.passed());

        // The combo of two bottled drinks: a bottle of water and a can of cola.
        QVERIFY(app.tapFound([&]() -> QQuickItem * {
            for (int i = 0; QQuickItem *chip = app.find(QStringLiteral("comboChip_%1").arg(i)); ++i) {
                if (chip->property("modelData").toMap().value(QStringLiteral("id")) == QStringLiteral("v-combo-nuoc"))
                    return chip;
            }
            return nullptr;
        }));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("comboPickerDialog")), 10000);
        for (const QString &drink : {QStringLiteral("Lavie"), QStringLiteral("Coca")}) {
            QVERIFY(app.type(QStringLiteral("comboSearch"), drink));
            QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("comboPlus_0")) && !app.shown(QStringLiteral("comboPlus_1")), 10000);
            QVERIFY(app.tap(QStringLiteral("comboPlus_0")));
        }
        QVERIFY(app.shot(QStringLiteral("combo-picker")));
        QVERIFY(app.tap(QStringLiteral("comboConfirm")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("comboPickerDialog")), 10000);
        // The combo's card follows the three lines.
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("comboCard_3")), 10000);
        QVERIFY(app.prop(QStringLiteral("comboCard_3"), "comboTitle").toString().contains(QStringLiteral("NUOC2")));
        QTRY_COMPARE_WITH_TIMEOUT(tabLines(sharedTab(1)),
                                  (QStringList{"sku-cf-hat-250 x1", "sku-bia-sg x1", "sku-tra-sen-hop x1",
                                               "sku-nuoc-suoi x1 combo", "sku-coca x1 combo"}),
                                  10000);
        QVERIFY(app.shot(QStringLiteral("combo")));

        // The coffee's own voucher from its gift button, then a voucher on the whole bill typed in.
        const int coffee = lineOf(app, kCoffee);
        QVERIFY(app.tap(QStringLiteral("cartLineGift_%1").arg(coffee)));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("lineVoucherDialog")), 10000);
        QVERIFY(app.tap(QStringLiteral("lineVoucher_0")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("lineVoucherDialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.textOf(QStringLiteral("cartLinePromo_%1").arg(coffee)).contains(QStringLiteral("HAT15")), 10000);
        QVERIFY(app.tap(QStringLiteral("retailOrderVoucherRow")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("externalVoucherDialog")), 10000);
        QVERIFY(app.type(QStringLiteral("externalVoucherCode"), QStringLiteral("giam10")));
        QVERIFY(app.shot(QStringLiteral("order-voucher")));
        QTest::keyClick(app.window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("externalVoucherDialog")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("retailOrderVoucherValue")), QStringLiteral("Giảm 10% toàn bill (GIAM10)"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(sharedTab(1)["order_voucher_id"] == Json("v-giam10"), 10000);
        QVERIFY(tabLines(sharedTab(1)).contains(QStringLiteral("sku-cf-hat-250 x1 voucher")));
        QVERIFY(app.shot(QStringLiteral("vouchers")));

        // The beer at 18 000đ: the manager's PIN, then the price.
        const int beer = lineOf(app, kBeer);
        QVERIFY(app.tap(QStringLiteral("cartLinePrice_%1").arg(beer)));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("managerPinDialog")), 10000);
        QVERIFY(app.type(QStringLiteral("pinField"), QStringLiteral("8642")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("linePriceDialog")), 10000);
        QVERIFY(app.type(QStringLiteral("priceField"), QStringLiteral("18000")));
        QVERIFY(app.shot(QStringLiteral("price-override")));
        QVERIFY(app.tap(QStringLiteral("priceApplyButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("linePriceDialog")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("cartLinePriceText_%1").arg(beer)), QStringLiteral("18.000đ"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(tabLines(sharedTab(1)).contains(QStringLiteral("sku-bia-sg x1 @18000")), 10000);
        const QString totalText = app.textOf(QStringLiteral("retailPayTotal"));
        QVERIFY(app.shot(QStringLiteral("priced")));

        // The display follows the cart to its last change.
        QTRY_COMPARE_WITH_TIMEOUT(display->data().total, double(QString(totalText).remove(QRegularExpression(QStringLiteral("[^0-9]"))).toLongLong()), 10000);
        QCOMPARE(display->data().items.size(), 5);
        // The combo, the coffee's voucher, and 10 % of the lines without a promotion of their own (the
        // beer at 18 000đ and the tea), as the till and the server price a cart.
        QCOMPARE(display->data().discount, 5000.0 + 15000.0 + 16800.0);
        const QImage cartScreen = displayChangedFrom(idle[1], QStringLiteral("cart-priced"));
        QVERIFY(!cartScreen.isNull());

        // The check-out: 100 000đ in cash, the rest by QR.
        QVERIFY(app.tap(QStringLiteral("retailPayButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("checkoutDialog")), 10000);
        QCOMPARE(app.prop(QStringLiteral("payableRow"), "value").toString(), totalText);
        const qint64 total = QString(totalText).remove(QRegularExpression(QStringLiteral("[^0-9]"))).toLongLong();
        QVERIFY(total > 100000);
        QVERIFY(app.tap(QStringLiteral("method_cash")));
        QVERIFY(app.type(QStringLiteral("amountField"), QStringLiteral("100000")));
        QVERIFY(app.tap(QStringLiteral("addLineButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("paymentLine_0")), 10000);
        QVERIFY(app.shot(QStringLiteral("checkout-cash")));
        QVERIFY(app.tap(QStringLiteral("method_bank")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("qrImage")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("qrImage"))->property("status").toInt() == 1, 10000); // Image.Ready
        QVERIFY(app.shot(QStringLiteral("checkout-qr")));

        // The display shows the QR and the amount left to transfer.
        QTRY_VERIFY_WITH_TIMEOUT(display->data().mode == CustomerDisplayMode::Payment && !display->data().qrData.isEmpty(), 10000);
        QCOMPARE(display->data().total, double(total - 100000));
        QVERIFY(!display->data().paid);
        const QImage qrScreen = displayChangedFrom(cartScreen, QStringLiteral("qr"));
        QVERIFY(!qrScreen.isNull());

        // The bank reports the transfer of the QR's amount; the rest is the cash line.
        const ServerDay beforePaid = ServerDay::read();
        QCOMPARE(beforePaid.orders().size(), size_t(1));
        const QString orderId = qstr(beforePaid.orders()[0]["id"].get<std::string>());
        // The QR's order is priced as the till priced the cart.
        QCOMPARE(beforePaid.orders()[0]["total"].get<qint64>(), total);
        const Json bank = journey::control(QStringLiteral("payments/mark-paid"),
                                           {{"order_id", orderId.toStdString()}, {"amount", total - 100000}});
        QCOMPARE(bank.value("paid_now", qint64(0)), total - 100000);

        // The display says "paid".
        QTRY_VERIFY_WITH_TIMEOUT(display->data().paid, 15000);
        QVERIFY(!displayChangedFrom(qrScreen, QStringLiteral("paid")).isNull());
        QVERIFY(app.shot(QStringLiteral("transfer-seen")));

        QVERIFY(app.tap(QStringLiteral("checkoutConfirmButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("checkoutDialog")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("retailCartEmpty"))
                                     && JourneyApp::visibleChain(app.find(QStringLiteral("retailCartEmpty"))),
                                 10000);
        QVERIFY(app.shot(QStringLiteral("paid")));
        {
            const ServerDay day = ServerDay::read();
            const Json order = journey::onlyOrder(day);
            QCOMPARE(qstr(order["channel"].get<std::string>()), QStringLiteral("retail"));
            QCOMPARE(qstr(order["status"].get<std::string>()), QStringLiteral("paid"));
            QCOMPARE(order["total"].get<qint64>(), total);
            QStringList methods;
            for (const Json &p : day.payments())
                methods << QStringLiteral("%1 %2").arg(qstr(p["method"].get<std::string>())).arg(p["amount"].get<qint64>());
            methods.sort();
            QCOMPARE(methods, (QStringList{QStringLiteral("bank %1").arg(total - 100000), QStringLiteral("cash 100000")}));
            QCOMPARE(day.expectedCash(), 1000000 + 100000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(sharedTab(1).is_null() || tabLines(sharedTab(1)).isEmpty(), 10000);

        // Later the guest brings the beer back: the bill in the history, "Trả hàng", one can, in cash.
        QVERIFY(app.tap(QStringLiteral("retailHistoryButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("salesHistoryDialog")), 10000);
        QVERIFY(app.tap(QStringLiteral("historyRow_") + orderId));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("receiptPane")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.textShown(kBeer), 10000);
        QVERIFY(app.shot(QStringLiteral("history")));
        QVERIFY(app.tap(QStringLiteral("refundButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("refundReasonDialog")), 10000);
        QVERIFY(app.type(QStringLiteral("refundReasonField"), QStringLiteral("Khách đổi ý")));
        QVERIFY(app.tap(QStringLiteral("confirmRefundButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("retailReturnPane")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("salesHistoryDialog")), 10000);
        int beerIndex = -1;
        QTRY_VERIFY_WITH_TIMEOUT((beerIndex = returnEntryOf(app, kBeer)) >= 0, 10000);
        QVERIFY(app.tap(QStringLiteral("returnPlus_%1").arg(beerIndex)));
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("returnQty_%1").arg(beerIndex)), QStringLiteral("1"), 10000);
        QVERIFY(app.tap(QStringLiteral("retailRefundMethod")));
        QVERIFY(app.tapFound([&] { return shownWithText(app, QStringLiteral("Tiền mặt")); }));
        QTRY_VERIFY_WITH_TIMEOUT(app.prop(QStringLiteral("retailRefundMethod"), "currentIndex").toInt() == 1, 10000);
        QVERIFY(app.shot(QStringLiteral("return")));
        QVERIFY(app.tap(QStringLiteral("retailReturnButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("retailReturnPane")), 15000);
        QVERIFY(app.shot(QStringLiteral("returned")));
        {
            const Json returns = counterRead(QStringLiteral("/api/retail/%1/returns").arg(orderId));
            QVERIFY2(returns.is_array() && returns.size() == 1, returns.dump().c_str());
            QCOMPARE(qstr(returns[0].value("refund_method", std::string())), QStringLiteral("cash"));
            // The can refunds what it was paid: its 18 000đ less its share of the bill's voucher.
            const qint64 refunded = returns[0].value("refund_total", qint64(0));
            QVERIFY2(refunded > 0 && refunded < 18000, returns.dump().c_str());
            const ServerDay day = ServerDay::read();
            QCOMPARE(day.expectedCash(), 1000000 + 100000 - refunded);
        }

        QCOMPARE(app.takeWarnings(), QStringList());
        runTask(screen.close());
        QVERIFY(m_x->stop());
    }
};

QTEST_MAIN(TestJourneyCounter)
#include "tst_journey_counter.moc"
