// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The kitchen and the guests' screens in the real application, each device a process of its own
// against one sandbox: dishes sent from a table on the POS reach the cook's kitchen display, which
// starts and finishes them, and the POS bill shows them served; a guest on the table's tablet
// (upright, the picture book published) chooses English, checks in by phone, orders from the book,
// the till rings and the cashier confirms, and the guest pays by a transfer QR that the bank reports
// paid, after which the tablet waits on the table's welcome page; the next guests' bill is paid at
// the counter while they are on the menu, and the tablet goes to the welcome page again; a shopper builds a cart on the catalogue kiosk that the retail counter takes as a tab and
// is paid there. Pictures: build/journey/kitchen-pos-NN-*, guest-kiosk-NN-*, catalogue-kiosk-NN-* (the
// other devices': kitchen-kds-NN-*, guest-pos-NN-*, catalogue-counter-NN-*); each step checks what the
// server holds.
#include "journey_app.h"
#include "peer.h"
#include "root/tillora_pos_app_state.h"
#include "self_order_payment_screen_state.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"

#include <QQuickItem>
#include <QQuickView>
#include <QtTest/QTest>

using journey::JourneyApp;
using journey::Peer;
using journey::PeerLink;
using journey::ServerDay;

namespace {

const QString kJourneyTest = QStringLiteral("tst_journey_kitchen_and_guests");

// Searches the POS menu picker and taps the dish once the search has narrowed the tiles to it; adds
// it without extras when it offers some. The dish is then the bill's line `line`.
bool pickKitchenDish(JourneyApp &app, const QString &search, const QString &name, int line)
{
    if (!journey::searchAndPickDish(app, search, name))
        return false;
    const QString billLine = QStringLiteral("billLine_%1").arg(line);
    (void)QTest::qWaitFor([&] { return app.shown(QStringLiteral("menuOptionDialog")) || app.shown(billLine); }, 10000);
    if (app.shown(QStringLiteral("menuOptionDialog")) && !app.tap(QStringLiteral("menuOptionAdd")))
        return false;
    // Until the dialog is gone, its scrim takes the taps.
    return QTest::qWaitFor([&] { return app.shown(billLine) && !app.find(QStringLiteral("menuOptionDialog")); }, 10000);
}

// The kiosk's page stack takes no taps while a page fades in or out.
bool kioskSettled(JourneyApp &app)
{
    return QTest::qWaitFor([&] {
        QQuickItem *pages = app.find(QStringLiteral("pages"));
        return !pages || !pages->property("busy").toBool();
    }, 10000);
}

// No picture on screen is still loading (the server draws them on first request).
bool picturesLoaded(JourneyApp &app)
{
    return QTest::qWaitFor([&] {
        QList<QQuickItem *> todo{app.window()->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->inherits("QQuickImage") && JourneyApp::visibleChain(item) && item->property("status").toInt() == 2)
                return false; // Image.Loading
            todo.append(item->childItems());
        }
        return true;
    }, 10000);
}

// The branch's shift is open: the one of an earlier journey of this run, or one the cashier opens
// now with a 500 000 note from the shift button `button` of her screen.
bool openShiftIfNone(JourneyApp &app, const QString &button)
{
    const Json shift = ServerDay::read().shift();
    if (!shift.is_null() && shift.value("status", std::string()) == "open")
        return true;
    if (!app.tap(button) || !QTest::qWaitFor([&] { return app.shown(QStringLiteral("denomField_0")); }, 10000)
        || !app.type(QStringLiteral("denomField_0"), QStringLiteral("1")) || !app.tap(QStringLiteral("openShiftButton")))
        return false;
    return QTest::qWaitFor([&] {
        const Json now = ServerDay::read().shift();
        return !app.find(QStringLiteral("shiftDialog")) && !now.is_null() && now.value("status", std::string()) == "open";
    }, 10000);
}

// The QML engine warned of nothing since the last look; what it warned of goes to the log.
bool noWarnings(JourneyApp &app)
{
    const QStringList warnings = app.takeWarnings();
    for (const QString &w : warnings)
        qWarning("%s", qPrintable(w));
    return warnings.isEmpty();
}

// The application's shell, for the screens that no launcher tile opens.
AppShell *shellOf(JourneyApp &app)
{
    auto *root = static_cast<QQuickView *>(app.window())->rootObject();
    auto *state = root ? root->property("state").value<TilloraPosAppState *>() : nullptr;
    return state ? state->property("shell").value<AppShell *>() : nullptr;
}

// The order of the day that came from this source; null when there is not exactly one.
Json orderFrom(const ServerDay &day, const std::string &source)
{
    Json found;
    int count = 0;
    for (const Json &o : day.orders()) {
        if (o.value("source", std::string()) == source) {
            found = o;
            ++count;
        }
    }
    return count == 1 ? found : Json();
}

// "menu_item_id xQTY status" of the open lines of the order at this table.
QStringList tableLines(const QString &tableCode)
{
    const ServerDay day = ServerDay::read();
    for (const Json &o : day.orders()) {
        if (qstr(o.value("table_code", std::string())) == tableCode && o.value("status", std::string()) == "open")
            return ServerDay::linesOf(o);
    }
    return {};
}

// The index of the shown kitchen ticket of this dish; -1 when there is none.
int ticketOf(JourneyApp &app, const QString &dish)
{
    for (int i = 0; i < 20; ++i) {
        QQuickItem *name = app.find(QStringLiteral("ticketName_%1").arg(i));
        if (name && JourneyApp::visibleChain(name) && name->property("text").toString().contains(dish))
            return i;
    }
    return -1;
}

// Taps the ticket's button once it reads `label` (the board reorders as tickets move on).
bool moveTicket(JourneyApp &app, const QString &dish, const QString &label)
{
    int index = -1;
    const bool ready = QTest::qWaitFor([&] {
        index = ticketOf(app, dish);
        return index >= 0 && app.textOf(QStringLiteral("ticketAction_%1").arg(index)) == label;
    }, 10000);
    if (!ready)
        qWarning("no ticket of %s reads %s", qPrintable(dish), qPrintable(label));
    return ready && app.tap(QStringLiteral("ticketAction_%1").arg(index));
}

} // namespace

class TestJourneyKitchenAndGuests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!PeerLink::active())
            sandbox::reset();
    }

    // ---- The other devices, each started by its journey below (run alone, they skip).

    // The cook at the kitchen display: the table's two dishes come in, are taken, started, done and
    // handed over.
    void kitchenDisplay()
    {
        if (!PeerLink::active())
            QSKIP("the kitchen journey's display");
        PeerLink link;
        JourneyApp app(QStringLiteral("kitchen-kds-"));
        QVERIFY(app.started());
        QVERIFY(journey::signIn(app, QStringLiteral("Phạm Anh Tuấn"), QStringLiteral("3690")));
        QVERIFY(app.tap(QStringLiteral("tile_kds")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("kdsScreen")), 10000);
        // Empty, or with the dishes of the journeys before (the guest's coffees at the bar).
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("kdsEmpty")) || app.shown(QStringLiteral("kdsGrid")), 10000);
        QVERIFY(app.shot(QStringLiteral("before")));
        link.say(QStringLiteral("kds-ready"));

        QVERIFY(link.heard(QStringLiteral("sent"), 120000));
        QTRY_VERIFY_WITH_TIMEOUT(ticketOf(app, QStringLiteral("Bún riêu cua")) >= 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ticketOf(app, QStringLiteral("Cơm tấm sườn bì chả")) >= 0, 10000);
        QCOMPARE(app.textOf(QStringLiteral("ticketTable_%1").arg(ticketOf(app, QStringLiteral("Bún riêu cua")))),
                 QStringLiteral("Trong nhà / A3"));
        QVERIFY(app.shot(QStringLiteral("tickets")));

        // Taken and started: the server has them in the making.
        for (const QString &dish : {QStringLiteral("Bún riêu cua"), QStringLiteral("Cơm tấm sườn bì chả")}) {
            QVERIFY(moveTicket(app, dish, QStringLiteral("Nhận món")));
            QVERIFY(moveTicket(app, dish, QStringLiteral("Bắt đầu làm")));
        }
        QTRY_COMPARE_WITH_TIMEOUT(tableLines(QStringLiteral("A3")),
                                  (QStringList{"m-bun-rieu x1 preparing", "m-com-tam x1 preparing"}), 10000);
        QVERIFY(app.shot(QStringLiteral("started")));

        // Done, then handed over: the served tickets leave the board.
        for (const QString &dish : {QStringLiteral("Bún riêu cua"), QStringLiteral("Cơm tấm sườn bì chả")})
            QVERIFY(moveTicket(app, dish, QStringLiteral("Xong")));
        QTRY_COMPARE_WITH_TIMEOUT(tableLines(QStringLiteral("A3")),
                                  (QStringList{"m-bun-rieu x1 ready", "m-com-tam x1 ready"}), 10000);
        QVERIFY(app.shot(QStringLiteral("done")));
        for (const QString &dish : {QStringLiteral("Bún riêu cua"), QStringLiteral("Cơm tấm sườn bì chả")})
            QVERIFY(moveTicket(app, dish, QStringLiteral("Đã giao")));
        QTRY_VERIFY_WITH_TIMEOUT(ticketOf(app, QStringLiteral("Bún riêu cua")) < 0
                                     && ticketOf(app, QStringLiteral("Cơm tấm sườn bì chả")) < 0, 10000);
        QVERIFY(app.shot(QStringLiteral("handed-over")));
        link.say(QStringLiteral("served"));
        QVERIFY2(noWarnings(app), "the QML warnings are above");
    }

    // The cashier's till while a guest orders at a table: it rings, and she confirms the order.
    void tillOfTheGuests()
    {
        if (!PeerLink::active())
            QSKIP("the guest journey's till");
        PeerLink link;
        JourneyApp app(QStringLiteral("guest-pos-"));
        QVERIFY(app.started());
        QVERIFY(journey::openPosAsCashier(app));
        // Ready once its connection is live: the bell rings on the order's event, which a till still
        // connecting would miss.
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("topBarLive")), QStringLiteral("TRỰC TIẾP"), 10000);
        link.say(QStringLiteral("till-ready"));

        QVERIFY(link.heard(QStringLiteral("sent"), 120000));
        // The bell rings over the floor; a tap on it stops it and opens the orders waiting.
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("ringingBell")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("pendingBadge")), 10000);
        QVERIFY(app.shot(QStringLiteral("ringing")));
        QVERIFY(app.tap(QStringLiteral("ringingBell")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("pendingOrdersDialog")), 10000);
        QVERIFY(app.tap(QStringLiteral("pendingOrder_0")));
        QTRY_VERIFY_WITH_TIMEOUT(app.textShown(QStringLiteral("Cà phê sữa đá")), 10000);
        QVERIFY(app.shot(QStringLiteral("pending")));
        QVERIFY(app.tap(QStringLiteral("pendingAccept")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("pendingBadge")), 10000);
        QVERIFY(!app.shown(QStringLiteral("ringingBell")));
        QVERIFY(app.shot(QStringLiteral("confirmed")));
        link.say(QStringLiteral("confirmed"));
        QVERIFY2(noWarnings(app), "the QML warnings are above");
    }

    // The retail counter: the kiosk's cart is a tab with the tablet icon; the cashier takes it and
    // is paid in cash.
    void counterOfTheShop()
    {
        if (!PeerLink::active())
            QSKIP("the catalogue journey's counter");
        PeerLink link;
        JourneyApp app(QStringLiteral("catalogue-counter-"), QSize(1366, 768));
        QVERIFY(app.started());
        QVERIFY(journey::signIn(app, QStringLiteral("Nguyễn Thị Lan"), QStringLiteral("1357")));
        QVERIFY(app.tap(QStringLiteral("tile_retail")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("retailScreen")), 10000);
        QVERIFY(openShiftIfNone(app, QStringLiteral("retailShiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("retailShiftStrip")), 10000);
        const QString icon = app.waitShownBy(QStringLiteral("retailTabIcon_"), "name", QStringLiteral("tablet"));
        QVERIFY(!icon.isEmpty());
        const QString tab = QStringLiteral("retailTab_") + icon.mid(QStringLiteral("retailTabIcon_").size());
        // Marked: the shopper is waiting to pay.
        QTRY_VERIFY_WITH_TIMEOUT(app.prop(tab, "payRequested").toBool(), 10000);
        QVERIFY(app.shot(QStringLiteral("tab")));
        QVERIFY(app.tap(tab));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("cartLine_0")), 10000);
        QVERIFY(!app.shown(QStringLiteral("cartLine_1")));
        QVERIFY(app.shot(QStringLiteral("cart")));
        QVERIFY(app.tap(QStringLiteral("retailPayButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("checkoutDialog")), 10000);
        QVERIFY(app.tap(QStringLiteral("method_cash")));
        QVERIFY(app.shot(QStringLiteral("checkout")));
        QVERIFY(app.tap(QStringLiteral("checkoutConfirmButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("checkoutDialog")), 10000);
        QVERIFY(app.shot(QStringLiteral("paid")));
        link.say(QStringLiteral("paid"));
        QVERIFY2(noWarnings(app), "the QML warnings are above");
    }

    // ---- The journeys. The till of the kitchen's journey goes last: an application torn down in this
    // process leaves its table-service screen behind, still hearing the branch's events.

    void aGuestOrdersAtTheTable()
    {
        if (PeerLink::active())
            QSKIP("a peer runs only its own slot");
        // The tablet upright: the guests order from the picture book.
        JourneyApp app(QStringLiteral("guest-kiosk-"), QSize(800, 1280));
        QVERIFY(app.started());
        QVERIFY(journey::signIn(app, QStringLiteral("Lê Văn Minh"), QStringLiteral("2468")));
        // The tablet's module has no tile: staff start it from the launcher's own state, as the
        // device set up for a table does.
        QQuickItem *launcher = app.find(QStringLiteral("launcherScreen"));
        QVERIFY(launcher);
        QObject *launcherState = launcher->property("state").value<QObject *>();
        QVERIFY(launcherState);
        QTRY_VERIFY_WITH_TIMEOUT(launcherState->property("hasCatalogue").toBool(), 10000);
        QVERIFY(QMetaObject::invokeMethod(launcherState, "openModule", Q_ARG(QString, QStringLiteral("ipad"))));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("table_t-a2")), 10000);
        QVERIFY(kioskSettled(app));
        QVERIFY(app.shot(QStringLiteral("tables")));
        QVERIFY(app.tap(QStringLiteral("table_t-a2")));

        // English, then the phone number of a member.
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("selfOrderWelcomeScreen")), 10000);
        QVERIFY(kioskSettled(app));
        QVERIFY(app.tap(QStringLiteral("lang_en")));
        QTRY_COMPARE(app.textOf(QStringLiteral("welcomeTitle")), QStringLiteral("Welcome!"));
        QTRY_VERIFY(app.shown(QStringLiteral("startButton")));
        QVERIFY(app.shot(QStringLiteral("welcome")));
        QVERIFY(app.tap(QStringLiteral("startButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("selfOrderPhoneScreen")), 10000);
        QVERIFY(kioskSettled(app));
        QVERIFY(app.type(QStringLiteral("phoneField"), QStringLiteral("0903123456")));
        QVERIFY(app.shot(QStringLiteral("phone")));
        QVERIFY(app.tap(QStringLiteral("continueButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("selfOrderMenuScreen")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("menuMessage")),
                                  QStringLiteral("Hello Trần Ngọc Anh!  ·  Points: 295"), 10000);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/self-order/checkin")).size(), 1);

        // The picture book: two coffees of the first page, each with the size it must have (its
        // detail opens over the book). No window buttons on a guest's page.
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("bookOrderView")), 10000);
        QVERIFY(!app.shown(QStringLiteral("menuGrid")));
        QVERIFY(!app.shown(QStringLiteral("windowButtons")));
        QVERIFY(kioskSettled(app));
        QCOMPARE(app.textOf(QStringLiteral("bookPageText")), QStringLiteral("1 / 3"));
        for (const QString &hotspot : {QStringLiteral("bookHotspot_0"), QStringLiteral("bookHotspot_1")}) {
            QVERIFY(app.tap(hotspot));
            QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("bookDetailPanel")), 10000);
            QVERIFY(app.tap(QStringLiteral("detailAdd")));
            QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("bookDetailPanel")), 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("bookCartBadge")), 10000);
        QVERIFY(app.textOf(QStringLiteral("bookCartText")).endsWith(QStringLiteral("54000")));
        QVERIFY(app.shot(QStringLiteral("book")));

        Peer till(kJourneyTest, QStringLiteral("tillOfTheGuests"));
        QVERIFY(till.started());
        QVERIFY(till.heard(QStringLiteral("till-ready"), 60000));

        // The greeting lies over the cart button: the guest taps it away.
        QVERIFY(journey::kioskMessageTappedAway(app));
        QVERIFY(app.tap(QStringLiteral("bookCartButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("cartSheet")), 10000);
        QVERIFY(app.shot(QStringLiteral("cart")));
        const qsizetype ordersBefore = sandbox::logged("POST", QStringLiteral("/api/orders")).size();
        QVERIFY(app.tap(QStringLiteral("sheet_sendButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("cartSheet")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(sandbox::logged("POST", QStringLiteral("/api/orders")).size(), ordersBefore + 1, 10000);
        {
            const Json order = orderFrom(ServerDay::read(), "customer_tablet");
            QVERIFY(!order.is_null());
            QCOMPARE(qstr(order["table_code"].get<std::string>()), QStringLiteral("A2"));
            QCOMPARE(ServerDay::linesOf(order), (QStringList{"m-cf-den x1 pending_confirm", "m-cf-sua x1 pending_confirm"}));
        }
        QVERIFY(app.shot(QStringLiteral("sent")));
        till.say(QStringLiteral("sent"));

        // The till rang and the cashier confirmed: the dishes go to the kitchen.
        QVERIFY(till.heard(QStringLiteral("confirmed"), 60000));
        QVERIFY(till.passed());
        {
            const Json order = orderFrom(ServerDay::read(), "customer_tablet");
            QCOMPARE(ServerDay::linesOf(order), (QStringList{"m-cf-den x1 new", "m-cf-sua x1 new"}));
        }

        // The guest pays by transfer: the QR, then the bank reports it paid. The "sent" message lies
        // over the cart button: she taps it away.
        QVERIFY(journey::kioskMessageTappedAway(app));
        QVERIFY(app.tap(QStringLiteral("bookCartButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("cartSheet")), 10000);
        QVERIFY(app.tap(QStringLiteral("sheet_payButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("selfOrderPaymentScreen")), 10000);
        QVERIFY(kioskSettled(app));
        QVERIFY(app.textOf(QStringLiteral("payAmount")).endsWith(QStringLiteral("54000")));
        QVERIFY(app.tap(QStringLiteral("payTransferCard")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("payQrView")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.prop(QStringLiteral("payQrImage"), "status").toInt(), 1, 10000); // Image.Ready
        QVERIFY(app.shot(QStringLiteral("qr")));
        const std::string orderId = orderFrom(ServerDay::read(), "customer_tablet").value("id", std::string());
        const Json paid = journey::control(QStringLiteral("payments/mark-paid"), {{"order_id", orderId}});
        QCOMPARE(paid.value("fully_settled", false), true);
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("payInvoiceAskView")), 10000);
        QVERIFY(app.tap(QStringLiteral("invoiceNoButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("thanksReceived")), 10000);
        QCOMPARE(app.textOf(QStringLiteral("thanksReceived")), QStringLiteral("Payment received. Thank you!"));
        QVERIFY(app.shot(QStringLiteral("thanks")));
        {
            const ServerDay day = ServerDay::read();
            const Json order = orderFrom(day, "customer_tablet");
            QCOMPARE(qstr(order["status"].get<std::string>()), QStringLiteral("paid"));
            int bankPayments = 0;
            for (const Json &p : day.payments()) {
                if (p.value("order_id", std::string()) == orderId) {
                    QCOMPARE(qstr(p.value("method", std::string())), QStringLiteral("bank"));
                    QCOMPARE(p.value("amount", qint64(0)), 54000);
                    ++bankPayments;
                }
            }
            QCOMPARE(bankPayments, 1);
        }
        // After the thanks the tablet waits for the table's next guests on its welcome page: never the
        // staff's table screen or launcher. The thanks stays 8 s (its timer runs); the journey lets
        // that timer end now rather than sit through it.
        {
            auto *pay = qobject_cast<SelfOrderPaymentScreenState *>(
                app.prop(QStringLiteral("selfOrderPaymentScreen"), "state").value<QObject *>());
            QVERIFY(pay);
            QVERIFY(pay->returnTimer().isActive());
            QCOMPARE(pay->returnTimer().interval(), 8000);
            const_cast<QTimer &>(pay->returnTimer()).start(0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("selfOrderWelcomeScreen")), 20000);
        QVERIFY(kioskSettled(app));
        QVERIFY(!app.shown(QStringLiteral("selfOrderTableScreen")));
        QVERIFY(!app.shown(QStringLiteral("launcherScreen")));
        QVERIFY(!app.shown(QStringLiteral("windowButtons")));
        // The next guests choose their own language.
        QTRY_COMPARE(app.textOf(QStringLiteral("welcomeTitle")), QStringLiteral("Chào mừng quý khách!"));
        QVERIFY(app.shot(QStringLiteral("next-guests")));

        // The next guests order a coffee, look at the transfer QR and go back to the menu; the cashier
        // takes their transfer at the counter. The tablet goes to the table's welcome page: never the
        // staff's pages.
        QVERIFY(app.tap(QStringLiteral("startButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("selfOrderPhoneScreen")), 10000);
        QVERIFY(kioskSettled(app));
        QVERIFY(app.tap(QStringLiteral("skipButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("bookOrderView")), 10000);
        QVERIFY(kioskSettled(app));
        QVERIFY(app.tap(QStringLiteral("bookHotspot_0")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("bookDetailPanel")), 10000);
        QVERIFY(app.tap(QStringLiteral("detailAdd")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("bookCartBadge")), 10000);
        QVERIFY(app.tap(QStringLiteral("bookCartButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("cartSheet")), 10000);
        QVERIFY(app.tap(QStringLiteral("sheet_sendButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("cartSheet")), 10000);
        std::string nextOrderId;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     const ServerDay day = ServerDay::read();
                                     for (const Json &o : day.orders()) {
                                         if (o.value("source", std::string()) == "customer_tablet" && o.value("status", std::string()) == "open")
                                             nextOrderId = o.value("id", std::string());
                                     }
                                     return !nextOrderId.empty();
                                 }()),
                                 10000);
        QVERIFY(journey::kioskMessageTappedAway(app));
        QVERIFY(app.tap(QStringLiteral("bookCartButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("cartSheet")), 10000);
        QVERIFY(app.tap(QStringLiteral("sheet_payButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("selfOrderPaymentScreen")), 10000);
        QVERIFY(kioskSettled(app));
        QVERIFY(app.tap(QStringLiteral("payTransferCard")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("payQrView")), 10000);
        QVERIFY(app.tap(QStringLiteral("payBack")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("payPickView")), 10000);
        QVERIFY(app.tap(QStringLiteral("payBack")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("bookOrderView")), 10000);
        QVERIFY(kioskSettled(app));
        const Json counter = journey::control(QStringLiteral("payments/mark-paid"), {{"order_id", nextOrderId}});
        QCOMPARE(counter.value("fully_settled", false), true);
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("selfOrderWelcomeScreen")), 10000);
        QVERIFY(kioskSettled(app));
        QVERIFY(!app.shown(QStringLiteral("selfOrderTableScreen")));
        QVERIFY(!app.shown(QStringLiteral("launcherScreen")));
        QVERIFY(!app.shown(QStringLiteral("windowButtons")));
        QVERIFY(app.shot(QStringLiteral("paid-at-the-counter")));
        QVERIFY2(noWarnings(app), "the QML warnings are above");
    }

    void aShopperSendsACartToTheCounter()
    {
        if (PeerLink::active())
            QSKIP("a peer runs only its own slot");
        JourneyApp app(QStringLiteral("catalogue-kiosk-"), QSize(1366, 768));
        QVERIFY(app.started());
        QVERIFY(journey::signIn(app, QStringLiteral("Nguyễn Thị Lan"), QStringLiteral("1357")));
        // Staff set the shelf's tablet up as the kiosk; no launcher tile leads there.
        AppShell *shell = shellOf(app);
        QVERIFY(shell);
        QVERIFY(shell->navigator().open(QStringLiteral("retail_catalogue")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("catalogueDetailsButton")), 10000);
        QVERIFY(picturesLoaded(app));
        QVERIFY(app.shot(QStringLiteral("book")));

        // A product from the page, twice; one taken off again in the cart.
        QVERIFY(app.tap(QStringLiteral("catalogueDetailsButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("catalogueSidePanel")), 10000);
        const QString product = app.textOf(QStringLiteral("catalogueProductName"));
        QVERIFY(!product.isEmpty());
        QVERIFY(app.tap(QStringLiteral("catalogueAddButton")));
        QVERIFY(app.tap(QStringLiteral("catalogueAddButton")));
        QVERIFY(picturesLoaded(app));
        QVERIFY(app.shot(QStringLiteral("product")));
        QVERIFY(app.tap(QStringLiteral("cataloguePanelCart")));
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("catalogueCartQty_0")), QStringLiteral("2"), 10000);
        QVERIFY(app.tap(QStringLiteral("catalogueCartMinus_0")));
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("catalogueCartQty_0")), QStringLiteral("1"), 10000);
        QVERIFY(app.shot(QStringLiteral("cart")));

        // The shopper pays in cash: the kiosk calls staff to the counter.
        QVERIFY(app.tap(QStringLiteral("catalogueCartCheckout")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("catalogueMethodDialog")), 10000);
        QVERIFY(app.shot(QStringLiteral("method")));
        QVERIFY(app.tap(QStringLiteral("catalogueMethod_cash")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("catalogueNoticeDialog")), 10000);
        QVERIFY(app.textOf(QStringLiteral("catalogueNoticeMessage")).endsWith(QStringLiteral("120.000đ")));
        QVERIFY(app.shot(QStringLiteral("staff-called")));
        QVERIFY(app.tap(QStringLiteral("catalogueNoticeButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("catalogueNoticeDialog")), 10000);
        const QList<Json> asked = sandbox::logged("POST", QStringLiteral("/api/catalogue/request-payment"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(qstr(sandbox::bodyOf(asked[0]).value("method", std::string())), QStringLiteral("cash"));

        // The server holds the kiosk's cart with the one line.
        Json lines;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/catalogue/cart"));
                if (sent.isEmpty())
                    return false;
                lines = sandbox::bodyOf(sent.last())["snapshot"]["lines"];
                return lines.size() == 1 && lines[0].value("qty", 0) == 1
                    && qstr(lines[0]["sku"].value("name", std::string())) == product;
            }(),
            10000);

        // At the counter: the tab, taken and paid in cash.
        const size_t paymentsBefore = ServerDay::read().payments().size();
        Peer counter(kJourneyTest, QStringLiteral("counterOfTheShop"));
        QVERIFY(counter.started());
        QVERIFY(counter.heard(QStringLiteral("paid"), 90000));
        QVERIFY(counter.passed());
        {
            const ServerDay day = ServerDay::read();
            QCOMPARE(day.payments().size(), paymentsBefore + 1);
            const Json &payment = day.payments().back();
            QCOMPARE(qstr(payment["method"].get<std::string>()), QStringLiteral("cash"));
            QCOMPARE(payment.value("amount", qint64(0)) - payment.value("change", qint64(0)), 120000);
            // The sale is the kiosk's cart: its one line, paid.
            const auto sale = std::find_if(day.orders().begin(), day.orders().end(), [&](const Json &o) {
                return o.value("id", std::string()) == payment.value("order_id", std::string());
            });
            QVERIFY(sale != day.orders().end());
            QCOMPARE(qstr(sale->value("status", std::string())), QStringLiteral("paid"));
            QStringList saleLines;
            for (const Json &l : (*sale)["items"])
                saleLines << QStringLiteral("%1 x%2").arg(qstr(l.value("name", std::string()))).arg(l.value("qty", 0));
            QCOMPARE(saleLines, QStringList{product + QStringLiteral(" x1")});
        }
        QVERIFY(app.shot(QStringLiteral("after")));
        QVERIFY2(noWarnings(app), "the QML warnings are above");
    }

    void aKitchenServesATable()
    {
        if (PeerLink::active())
            QSKIP("a peer runs only its own slot");
        JourneyApp app(QStringLiteral("kitchen-pos-"));
        QVERIFY(app.started());
        QVERIFY(journey::openPosAsCashier(app));
        QVERIFY(openShiftIfNone(app, QStringLiteral("shiftButton")));

        Peer kds(kJourneyTest, QStringLiteral("kitchenDisplay"));
        QVERIFY(kds.started());
        QVERIFY(kds.heard(QStringLiteral("kds-ready"), 60000));

        // Two dishes on table A3, sent to the kitchen.
        QVERIFY(app.tap(QStringLiteral("tableCard_A3")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("billPane")), 10000);
        QVERIFY(app.tap(QStringLiteral("addFnb")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("menuPickerPanel")), 10000);
        QVERIFY(pickKitchenDish(app, QStringLiteral("riêu"), QStringLiteral("Bún riêu cua"), 0));
        QVERIFY(pickKitchenDish(app, QStringLiteral("Cơm tấm"), QStringLiteral("Cơm tấm sườn bì chả"), 1));
        QVERIFY(app.tap(QStringLiteral("menuPickerBack")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("tableCard_A3")), 10000);
        QVERIFY(app.tap(QStringLiteral("sendKitchen")));
        QTRY_VERIFY_WITH_TIMEOUT(app.toastShown(QStringLiteral("Đã gửi món vào bếp/bar.")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(tableLines(QStringLiteral("A3")), (QStringList{"m-bun-rieu x1 new", "m-com-tam x1 new"}),
                                  10000);
        QVERIFY(app.shot(QStringLiteral("sent")));
        kds.say(QStringLiteral("sent"));

        // The kitchen takes, makes and hands over both: the floor hears it, the bill shows them served.
        QVERIFY(kds.heard(QStringLiteral("served"), 90000));
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("tableStatus_A3")), QStringLiteral("Đã đủ món"), 10000);
        QVERIFY(app.tap(QStringLiteral("tableCard_A3")));
        QTRY_COMPARE_WITH_TIMEOUT(app.prop(QStringLiteral("billLine_0"), "statusLabel").toString(),
                                  QStringLiteral("Đã phục vụ"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.prop(QStringLiteral("billLine_1"), "statusLabel").toString(),
                                  QStringLiteral("Đã phục vụ"), 10000);
        QCOMPARE(tableLines(QStringLiteral("A3")), (QStringList{"m-bun-rieu x1 served", "m-com-tam x1 served"}));
        QVERIFY(app.shot(QStringLiteral("served")));
        QVERIFY(kds.passed());
        QVERIFY2(noWarnings(app), "the QML warnings are above");
    }
};

QTEST_MAIN(TestJourneyKitchenAndGuests)
#include "tst_journey_kitchen_and_guests.moc"
