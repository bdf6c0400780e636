// ctest-label: integration
// What the customer display is told to show: the table-service bill, the retail cart, the payment
// view and its paid banner (only for the order being paid), the suspension, and the playlist read from
// the store's settings (the sandbox plays the server).
#include "providers/customer_display_controller.h"
#include "providers/pos_provider.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "support/json_test_util.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

using testjson::js;

MenuItem displayDish(const QString &name, double price)
{
    MenuItem m;
    m.id = name;
    m.name = name;
    m.price = price;
    return m;
}

// A controller on its own socket service and table-service state, with no server behind them.
struct DisplayRig
{
    ApiService api{QStringLiteral("http://127.0.0.1:9"), std::nullopt, std::nullopt};
    SocketService socket;
    PosProvider pos{&api};
    CustomerDisplayController display{&api, nullptr, &socket};
    DisplayRig() { display.attach(&pos); }

    void addCoffee()
    {
        pos.addToCart(displayDish(QStringLiteral("Cà phê"), 30000), {Modifier{QStringLiteral("Size L"), 5000}});
    }
    void paymentDone(const Json &payload) { display._onSocket(QStringLiteral("payment:done"), payload); }
};

CustomerLine displayLine(const QString &name, double total)
{
    return CustomerLine{name, {}, {}, 1, total, total};
}

} // namespace

class TestCustomerDisplayController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // 30,000 with a 5,000 option, twice: the dish's own price per unit, 70,000 for the line.
    void mirrorsTheTableServiceBill()
    {
        DisplayRig rig;
        QCOMPARE(rig.display.data(), CustomerDisplayData::idle());
        QSignalSpy changed(&rig.display, &CustomerDisplayController::changed);
        rig.addCoffee();
        rig.addCoffee();
        QVERIFY(changed.count() >= 1);
        const CustomerDisplayData &data = rig.display.data();
        QCOMPARE(data.mode, CustomerDisplayMode::Order);
        QCOMPARE(data.items.size(), 1);
        QCOMPARE(data.items[0].qty, 2);
        QCOMPARE(data.items[0].unitPrice, 30000.0);
        QCOMPARE(data.items[0].lineTotal, 70000.0);
        QCOMPARE(data.items[0].options, QStringLiteral("Size L"));
        QCOMPARE(data.subtotal, 70000.0);
        QCOMPARE(data.total, 70000.0);
        QCOMPARE(data.discountLabel, QStringLiteral("Giảm giá"));

        rig.pos.removeFromCart(rig.pos.cartLine(0));
        QCOMPARE(rig.display.data(), CustomerDisplayData::idle());
    }

    // Blank option names are left out; a note keeps its blanks; a set price counts in the total only.
    void lineOfACartItem()
    {
        CartItem item;
        item.menuItem = displayDish(QStringLiteral("Phở"), 50000);
        item.mods = {Modifier{QStringLiteral("  "), 0}, Modifier{QStringLiteral("Tái"), 10000}};
        item.note = QStringLiteral(" ít hành ");
        item.qty = 3;
        item.price = 40000;
        const CustomerLine line = CustomerDisplayController::lineOf(item);
        QCOMPARE(line.options, QStringLiteral("Tái ·  ít hành "));
        QCOMPARE(line.unitPrice, 50000.0);
        QCOMPARE(line.lineTotal, 120000.0);
        QCOMPARE(line.promoText, QString());
    }

    // The payment view holds while the bill changes; markPaid keeps the payment's total, also twice;
    // resume goes back to the bill as it is now.
    void paymentViewAndPaidBanner()
    {
        DisplayRig rig;
        rig.addCoffee();
        rig.display.showPayment(QStringLiteral("Chuyển khoản QR"), QStringLiteral("000201"), {}, 32407, 2593, 35000,
                                QStringLiteral("o1"));
        QCOMPARE(rig.display.data().mode, CustomerDisplayMode::Payment);
        QCOMPARE(rig.display.data().qrData, QStringLiteral("000201"));
        rig.addCoffee();
        QCOMPARE(rig.display.data().mode, CustomerDisplayMode::Payment);

        rig.display.markPaid();
        rig.display.markPaid();
        CustomerDisplayData paid;
        paid.mode = CustomerDisplayMode::Payment;
        paid.paid = true;
        paid.total = 35000;
        QCOMPARE(rig.display.data(), paid);

        rig.display.resume();
        QCOMPARE(rig.display.data().mode, CustomerDisplayMode::Order);
        QCOMPARE(rig.display.data().items[0].qty, 2);
    }

    // "payment:done" marks paid only for the order on display; without a known order, any does.
    void paymentDoneForItsOrderOnly_data()
    {
        QTest::addColumn<QString>("shownOrder");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("paid");
        QTest::newRow("its order") << "o1" << R"({"order_id":"o1"})" << true;
        QTest::newRow("another order of the branch") << "o1" << R"({"order_id":"o2"})" << false;
        QTest::newRow("no order named") << "o1" << R"({})" << false;
        QTest::newRow("not an object") << "o1" << R"("o1")" << false;
        QTest::newRow("order unknown: any payment") << "" << R"({"order_id":"o2"})" << true;
    }
    void paymentDoneForItsOrderOnly()
    {
        QFETCH(QString, shownOrder);
        QFETCH(QString, payload);
        QFETCH(bool, paid);
        DisplayRig rig;
        const std::optional<QString> order = shownOrder.isEmpty() ? std::nullopt : std::optional<QString>(shownOrder);
        rig.display.showPayment({}, QStringLiteral("qr"), {}, 100, 0, 100, order);
        rig.paymentDone(js(payload.toUtf8().constData()));
        QCOMPARE(rig.display.data().paid, paid);
        QCOMPARE(rig.display.data().total, 100.0);
    }

    // Without a payment view the event changes nothing (the retail mirror stays); other events and
    // an already paid view are left alone.
    void paymentDoneWithoutPaymentView()
    {
        DisplayRig rig;
        rig.display.showRetailCart({displayLine(QStringLiteral("Sữa"), 20000)}, 20000, 0, QStringLiteral("KM"), 0, 20000);
        const CustomerDisplayData before = rig.display.data();
        QSignalSpy changed(&rig.display, &CustomerDisplayController::changed);
        rig.paymentDone(js(R"({"order_id":"o1"})"));
        rig.display._onSocket(QStringLiteral("payment:auto"), js(R"({"order_id":"o1"})"));
        QCOMPARE(rig.display.data(), before);
        QCOMPARE(changed.count(), 0);

        rig.display.showPayment({}, {}, {}, 0, 0, 20000, QStringLiteral("o1"));
        rig.paymentDone(js(R"({"order_id":"o1"})"));
        rig.paymentDone(js(R"({"order_id":"o1"})"));
        QCOMPARE(changed.count(), 2); // the payment view and one paid banner
    }

    // The retail cart takes the display from the bill; an empty one hands it back; a payment shown
    // ignores retail changes; resume brings the retail content back.
    void retailMirror()
    {
        DisplayRig rig;
        rig.addCoffee();
        const QList<CustomerLine> lines{displayLine(QStringLiteral("Sữa"), 20000)};
        rig.display.showRetailCart(lines, 20000, 1000, QStringLiteral("Khuyến mãi"), 0, 19000);
        QCOMPARE(rig.display.data().items, lines);
        QCOMPARE(rig.display.data().discountLabel, QStringLiteral("Khuyến mãi"));
        rig.addCoffee(); // the bill changes behind the retail sale
        QCOMPARE(rig.display.data().items, lines);

        rig.display.showPayment({}, QStringLiteral("qr"), {}, 19000, 0, 19000);
        rig.display.showRetailCart({}, 0, 0, {}, 0, 0);
        QCOMPARE(rig.display.data().mode, CustomerDisplayMode::Payment);
        rig.display.resume();
        QCOMPARE(rig.display.data().items, lines);

        rig.display.showRetailCart({}, 0, 0, {}, 0, 0);
        QCOMPARE(rig.display.data(), CustomerDisplayData::idle());
        QVERIFY(!rig.display.retailActive());
        rig.addCoffee();
        QCOMPARE(rig.display.data().items[0].qty, 3);

        rig.display.showRetailCart(lines, 20000, 0, {}, 0, 20000);
        rig.display.clearRetailMirror();
        QCOMPARE(rig.display.data().items[0].name, QStringLiteral("Cà phê"));
    }

    // The guest reads what the till asks: the bill as the server priced it (a voucher) less what was
    // paid on it before, both as the server has them. Three phở (195.000đ) at table A1 of the sandbox.
    void mirrorsTheTillsOwnTotals_data()
    {
        QTest::addColumn<QString>("voucher");
        QTest::addColumn<qint64>("paidFirst");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("asked");
        QTest::newRow("a 30.000đ voucher") << QStringLiteral("v-giam30k") << qint64(0) << 30000.0 << 165000.0;
        QTest::newRow("50.000đ paid before") << QString() << qint64(50000) << 0.0 << 145000.0;
    }
    void mirrorsTheTillsOwnTotals()
    {
        QFETCH(QString, voucher);
        QFETCH(qint64, paidFirst);
        QFETCH(double, discount);
        QFETCH(double, asked);
        sandbox::reset();
        const Json login = {{"username", "thungan.lan"}, {"pin", "1357"}, {"branch_id", "sala"}};
        const sandbox::Reply signedIn = sandbox::request("POST", QStringLiteral("/api/login"), login);
        QCOMPARE(signedIn.status, 200);
        ApiService api(sandbox::baseUrl(), QStringLiteral("sala"), qstr(signedIn.json["token"].get<std::string>()));
        SocketService socket;
        PosProvider pos(&api);
        CustomerDisplayController display(&api, nullptr, &socket);
        display.attach(&pos);
        runTask(pos.openShiftCounts(Json::object(), 0, QStringLiteral("morning"), false));
        runTask(pos.loadFloor());
        for (const TableModel &t : pos.tables()) {
            if (t.id == u"t-a1")
                runTask(pos.selectTable(t));
        }
        MenuItem pho;
        for (const Json &item : runTask(api.pos().getMenu())) {
            if (item.value("id", "") == "m-pho-bo")
                pho = MenuItem::fromJson(item);
        }
        QCOMPARE(pho.price, 65000.0);
        for (int i = 0; i < 3; ++i)
            pos.addToCart(pho);
        runTask(pos.submitOrder());
        runTask(pos.confirmActiveOrder());
        const QString orderId = pos.activeOrderId().value_or(QString());
        QVERIFY(!orderId.isEmpty());
        if (!voucher.isEmpty()) {
            pos.setOrderVoucher(voucher);
            runTask(pos.refreshDiscountPreview());
        }
        if (paidFirst > 0) {
            Json line = Json::object();
            line["method"] = "cash";
            line["amount"] = paidFirst;
            line["reference"] = "";
            Json body = Json::object();
            body["idempotency_key"] = "display-part-1";
            body["lines"] = Json::array({line});
            const Json reply = runTask(api.pos().payOrder(orderId, body));
            QCOMPARE(reply.value("fully_settled", true), false);
            runTask(pos.refreshActiveOrder());
        }
        // The till's own figures and the server's agree; the guest reads the same.
        QCOMPARE(pos.displayTotal() - pos.paidTotal(), asked);
        const CustomerDisplayData &shown = display.data();
        QCOMPARE(shown.mode, CustomerDisplayMode::Order);
        QCOMPARE(shown.subtotal, 195000.0);
        QCOMPARE(shown.discount, discount);
        QCOMPARE(shown.total, asked);
        QCOMPARE(shown.paidBefore, double(paidFirst));
        // The VAT (8 %) the bill's total holds.
        QCOMPARE(shown.tax, double(qRound64((195000.0 - discount) - (195000.0 - discount) / 1.08)));
        if (paidFirst > 0) {
            const Json order = runTask(api.pos().getOrder(orderId));
            QCOMPARE(order.value("remaining_due", 0.0), asked);
        }
    }

    // Nobody at the till, or no shift: the last bill leaves the guest's screen. A selling screen (after
    // a sign-out) or the next shift brings the till's bill back. The session and the shift are the
    // application's own, against the sandbox.
    void aClosedShiftOrASignOutBlanksTheDisplay()
    {
        sandbox::reset();
        ViewHarness app(sandbox::baseUrl());
        AuthProvider *session = app.scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        CustomerDisplayController &display = *app.scope().customerDisplay();
        PosProvider &pos = *app.scope().pos();
        runTask(pos.openShiftCounts(Json::object(), 0, QStringLiteral("morning"), false));
        pos.addToCart(displayDish(QStringLiteral("Cà phê"), 30000));
        QCOMPARE(display.data().mode, CustomerDisplayMode::Order);

        // The shift closes: idle, and the bill still on the till does not come back by itself.
        runTask(pos.closeShiftCounts(Json::object(), 0, QStringLiteral("morning")));
        QVERIFY(!pos.currentShift());
        QCOMPARE(display.data(), CustomerDisplayData::idle());
        pos.addToCart(displayDish(QStringLiteral("Trà"), 20000));
        QCOMPARE(display.data(), CustomerDisplayData::idle());
        // The next shift: the till's bill again.
        runTask(pos.openShiftCounts(Json::object(), 0, QStringLiteral("evening"), false));
        QCOMPARE(display.data().mode, CustomerDisplayMode::Order);
        QCOMPARE(display.data().items.size(), 2);

        // Signed out: idle until a selling screen resumes the mirror.
        runTask(session->logout());
        QCOMPARE(display.data(), CustomerDisplayData::idle());
        pos.addToCart(displayDish(QStringLiteral("Bánh"), 10000));
        QCOMPARE(display.data(), CustomerDisplayData::idle());
        display.resumeSalesMirror();
        QCOMPARE(display.data().mode, CustomerDisplayMode::Order);
    }

    // While suspended (the settings screen is open) sales do not reach the display.
    void suspension()
    {
        DisplayRig rig;
        rig.display.showRetailCart({displayLine(QStringLiteral("Sữa"), 20000)}, 20000, 0, {}, 0, 20000);
        rig.display.showIdle();
        QCOMPARE(rig.display.data(), CustomerDisplayData::idle());
        rig.addCoffee();
        rig.display.showRetailCart({displayLine(QStringLiteral("Sữa"), 20000)}, 20000, 0, {}, 0, 20000);
        rig.display.resume();
        QCOMPARE(rig.display.data(), CustomerDisplayData::idle());

        rig.display.resumeSalesMirror();
        QCOMPARE(rig.display.data().items[0].name, QStringLiteral("Cà phê"));
        QSignalSpy changed(&rig.display, &CustomerDisplayController::changed);
        rig.display.resumeSalesMirror(); // not suspended: nothing
        QCOMPARE(changed.count(), 0);
    }

    // After dispose nothing reaches the display and the socket listener is gone.
    void dispose()
    {
        DisplayRig rig;
        const int listening = rig.socket.listenerCount();
        rig.display.dispose();
        QCOMPARE(rig.socket.listenerCount(), listening - 1);
        QSignalSpy changed(&rig.display, &CustomerDisplayController::changed);
        rig.addCoffee();
        rig.display.showIdle();
        QCOMPARE(changed.count(), 0);
    }

    void loadsThePlaylist_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<int>("seconds");
        QTest::newRow("server paths get the address, blanks go")
            << "{\"enabled\":true,\"images\":[\"/uploads/a.png\",\"\",\"https://cdn/b.mp4\",null],\"secondsPerImage\":15}"
            << QStringList{QStringLiteral("%1/uploads/a.png"), QStringLiteral("https://cdn/b.mp4")} << 15;
        QTest::newRow("seconds as text") << R"({"images":[],"secondsPerImage":"15"})" << QStringList{} << 20;
        QTest::newRow("seconds truncated") << R"({"secondsPerImage":15.9})" << QStringList{} << 15;
        QTest::newRow("images not a list") << R"({"images":"a.png"})" << QStringList{} << 20;
    }
    void loadsThePlaylist()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, images);
        QFETCH(int, seconds);
        sandbox::scriptReply("GET", QStringLiteral("/api/settings/customer-display"), js(reply.toUtf8().constData()));
        ApiService api(sandbox::baseUrl(), std::nullopt, std::nullopt);
        SocketService socket;
        CustomerDisplayController display(&api, nullptr, &socket);
        QSignalSpy changed(&display, &CustomerDisplayController::changed);
        runTask(display.loadConfig());
        QCOMPARE(changed.count(), 1);
        for (QString &image : images)
            image = image.arg(api.baseUrl());
        QCOMPARE(display.ads().images, images);
        QCOMPARE(display.ads().secondsPerImage, seconds);
    }

    // A failed read keeps the playlist and tells nobody.
    void playlistFailureIsSwallowed()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/settings/customer-display"), js("{\"images\":[\"https://a/1.png\"]}"));
        ApiService api(sandbox::baseUrl(), std::nullopt, std::nullopt);
        SocketService socket;
        CustomerDisplayController display(&api, nullptr, &socket);
        runTask(display.loadConfig());
        sandbox::scriptReply("GET", QStringLiteral("/api/settings/customer-display"), js(R"({"error":"down"})"), 0, 500);
        QSignalSpy changed(&display, &CustomerDisplayController::changed);
        runTask(display.loadConfig());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(display.ads().images, QStringList{QStringLiteral("https://a/1.png")});
    }
};

QTEST_MAIN(TestCustomerDisplayController)
#include "tst_customer_display_controller.moc"
