// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// A day with trouble, in the real application driven through its screens: a guest orders from her
// table (the bell rings; the cashier confirms from the bell), and another till adds to the bill the
// cashier is working on while her own line is still being saved (the floor follows at once, the bill
// with the save's reply, and her line stays); then the reply to that bill's payment is lost after the
// server recorded it: the app reads the order again, finds it paid and closes without a second payment.
// At A1 a save's reply is lost after the server recorded it and another dish follows (each dish is
// on the order once), and another till adds a coffee just as the cashier opens the checkout (it asks
// what the server holds). Each step leaves build/journey/faults-NN-<step>.png and checks what the
// server holds.
#include "journey_app.h"
#include "utils/fmt.h"

#include <QtTest/QTest>

using journey::JourneyApp;
using journey::ServerDay;

class TestJourneyFaults : public QObject
{
    Q_OBJECT

    static QStringList linesAt(const QString &tableCode)
    {
        const ServerDay day = ServerDay::read();
        for (const Json &order : day.orders()) {
            if (qstr(order.value("table_code", std::string())) == tableCode && order.value("status", std::string()) == "open")
                return ServerDay::linesOf(order);
        }
        return {};
    }
    static QStringList billTitles(JourneyApp &app)
    {
        QStringList titles;
        for (int i = 0; QQuickItem *line = app.find(QStringLiteral("billLine_%1").arg(i)); ++i)
            titles << line->property("title").toString();
        return titles;
    }

private Q_SLOTS:
    void initTestCase() { sandbox::reset(); }

    void aDayWithTrouble()
    {
        JourneyApp app(QStringLiteral("faults-"));
        QVERIFY(app.started());
        QVERIFY(journey::openPosAsCashier(app));
        QVERIFY(app.tap(QStringLiteral("shiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("denomField_0")), 10000);
        QVERIFY(app.type(QStringLiteral("denomField_0"), QStringLiteral("2")));
        QTRY_COMPARE(app.textOf(QStringLiteral("countTotal")), QStringLiteral("1.000.000đ"));
        QVERIFY(app.tap(QStringLiteral("openShiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("shiftDialog")), 10000);
        QCOMPARE(ServerDay::read().expectedCash(), 1000000);

        // A guest at L3 orders from the table's tablet: the bell rings. The screen's real-time
        // connection stands first (the floor hears a change made after it connected).
        QTRY_VERIFY_WITH_TIMEOUT(!sandbox::request("GET", QStringLiteral("/__sandbox/sockets")).json.empty(), 10000);
        journey::control(QStringLiteral("self-order"), {{"table_code", "L3"}});
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("ringingBell")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("pendingBadge")), 10000);
        QVERIFY(app.shot(QStringLiteral("bell")));
        QCOMPARE(linesAt(QStringLiteral("L3")), (QStringList{"m-tra-dao x2 pending_confirm", "m-goi-cuon x1 pending_confirm"}));

        // Confirmed from the bell: the guests' orders open, the order is picked and sent on.
        QVERIFY(app.tap(QStringLiteral("ringingBell")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("pendingOrdersDialog")), 10000);
        QTRY_VERIFY(!app.shown(QStringLiteral("ringingBell")));
        QVERIFY(app.tap(QStringLiteral("pendingOrder_0")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("pendingItemTick_1")), 10000);
        QVERIFY(app.shot(QStringLiteral("guest-order")));
        QVERIFY(app.tap(QStringLiteral("pendingAccept")));
        QTRY_COMPARE_WITH_TIMEOUT(linesAt(QStringLiteral("L3")), (QStringList{"m-tra-dao x2 new", "m-goi-cuon x1 new"}), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.shown(QStringLiteral("pendingBadge")), 10000);
        if (app.shown(QStringLiteral("pendingClose")))
            QVERIFY(app.tap(QStringLiteral("pendingClose")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("pendingOrdersDialog")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("tableStatus_L3")), QStringLiteral("Chưa đủ món 0/3"), 10000);
        QVERIFY(app.shot(QStringLiteral("guest-confirmed")));

        // A2: a first dish saved, then a second one whose save is slow; meanwhile another till adds a
        // black coffee to the same bill and sends it. The floor and the bill follow the other till and
        // the cashier's line is not lost.
        QVERIFY(app.tap(QStringLiteral("tableCard_A2")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("billPane")), 10000);
        QVERIFY(app.tap(QStringLiteral("addFnb")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("menuPickerPanel")), 10000);
        QVERIFY(journey::searchAndPickDish(app, QStringLiteral("cam vắt"), QStringLiteral("Nước cam vắt")));
        QTRY_COMPARE_WITH_TIMEOUT(linesAt(QStringLiteral("A2")), QStringList{"m-nuoc-cam x1 pending_confirm"}, 10000);
        sandbox::hold("POST", QStringLiteral("/api/orders"));
        QVERIFY(journey::searchAndPickDish(app, QStringLiteral("Dừa tươi"), QStringLiteral("Dừa tươi Bến Tre")));
        // The coconut's row is there but dimmed while its save is out.
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("billLine_1")) && app.find(QStringLiteral("billLine_1"))->isVisible(), 10000);
        journey::control(QStringLiteral("tables/other-device"), {{"table_code", "A2"}, {"send", true}});
        // While the coconut's save is still out: the floor follows the other till (its coffee sent to
        // the kitchen), the bill keeps the unsaved coconut.
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("tableStatus_A2")), QStringLiteral("Chưa đủ món 0/2"), 10000);
        {
            QStringList lines = linesAt(QStringLiteral("A2"));
            lines.sort();
            QCOMPARE(lines, (QStringList{"m-cf-den x1 new", "m-nuoc-cam x1 pending_confirm"}));
        }
        QCOMPARE(billTitles(app).filter(QStringLiteral("Dừa tươi Bến Tre")).size(), 1);
        QVERIFY(app.shot(QStringLiteral("other-device")));
        // The coconut's save goes on once the server has it (a release after that lets nothing more go).
        int released = 0;
        QTRY_COMPARE_WITH_TIMEOUT(released += journey::control(QStringLiteral("release"), {{"method", "POST"}, {"path", "/api/orders"}}).value("released", 0), 1, 10000);
        // The save's reply brings the other till's coffee into the bill beside both of the cashier's lines.
        QTRY_COMPARE_WITH_TIMEOUT(billTitles(app).size(), qsizetype(3), 15000);
        QCOMPARE(billTitles(app).filter(QStringLiteral("Cà phê đen đá")).size(), 1);
        QCOMPARE(billTitles(app).filter(QStringLiteral("Dừa tươi Bến Tre")).size(), 1);
        QCOMPARE(billTitles(app).filter(QStringLiteral("Nước cam vắt")).size(), 1);
        QStringList lines = linesAt(QStringLiteral("A2"));
        lines.sort();
        QCOMPARE(lines, (QStringList{"m-cf-den x1 new", "m-nuoc-cam x1 pending_confirm", "m-nuoc-dua x1 pending_confirm"}));
        QVERIFY(app.tap(QStringLiteral("menuPickerBack")));
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("tableStatus_A2")), QStringLiteral("Chưa đủ món 0/3"), 10000);
        QVERIFY(app.shot(QStringLiteral("other-device-saved")));
        QCOMPARE(ServerDay::read().payments().size(), size_t(0));

        // A2 to the kitchen, then paid in cash; the server records the payment but its reply never
        // comes back. The app reads the order again, finds it paid and closes without paying twice.
        QVERIFY(app.tap(QStringLiteral("sendKitchen")));
        QTRY_VERIFY_WITH_TIMEOUT(app.toastShown(QStringLiteral("Đã gửi món vào bếp/bar.")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(linesAt(QStringLiteral("A2")).filter(QStringLiteral(" new")).size(), qsizetype(3), 10000);
        QString orderId;
        qint64 total = 0;
        const ServerDay beforePay = ServerDay::read();
        for (const Json &order : beforePay.orders()) {
            if (order.value("table_code", std::string()) == "A2") {
                orderId = qstr(order["id"].get<std::string>());
                total = order["total"].get<qint64>();
            }
        }
        QVERIFY(!orderId.isEmpty());
        const QString payPath = QStringLiteral("/api/orders/%1/pay").arg(orderId);
        sandbox::script({{"method", "POST"}, {"path", payPath.toStdString()}, {"drop_reply", true}});
        QVERIFY(app.tap(QStringLiteral("payButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("checkoutDialog")), 10000);
        QVERIFY(app.tap(QStringLiteral("method_cash")));
        QVERIFY(app.shot(QStringLiteral("checkout")));
        QVERIFY(app.tap(QStringLiteral("checkoutConfirmButton")));
        // The check-out's word ("paid elsewhere") is followed at once by the bill's own "Đã thanh toán
        // <total>", which takes its place: either one on screen tells the cashier the bill is paid.
        QStringList seen;
        const QString paidElsewhere = QStringLiteral("Hoá đơn đã được thanh toán (chuyển khoản tự động hoặc thiết bị khác).");
        const QString paidHere = QStringLiteral("Đã thanh toán ") + Fmt::money(double(total));
        const bool foundPaid = QTest::qWaitFor([&] {
            for (const QString &title : app.texts(QStringLiteral("toastTitle")))
                if (!seen.contains(title))
                    seen << title;
            return seen.contains(paidElsewhere) || seen.contains(paidHere);
        }, 15000);
        QVERIFY2(foundPaid, qPrintable(seen.join(QStringLiteral(" | "))));
        QVERIFY(app.shot(QStringLiteral("lost-reply-found-paid")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("checkoutDialog")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("tableStatus_A2")), QStringLiteral("Trống"), 10000);
        {
            const ServerDay day = ServerDay::read();
            QCOMPARE(sandbox::logged("POST", payPath).size(), 1);
            QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/orders/") + orderId).size() >= 1, true);
            QCOMPARE(day.payments().size(), size_t(1));
            QCOMPARE(qstr(day.payments()[0]["method"].get<std::string>()), QStringLiteral("cash"));
            QCOMPARE(day.paidTotal(), total);
            QCOMPARE(day.expectedCash(), 1000000 + total);
        }
        QVERIFY(app.shot(QStringLiteral("paid-once")));

        // A1: the server records a save but its reply is lost; the cashier goes on with another dish.
        // The app reads the order back instead of sending the first dish again: each is there once.
        QVERIFY(app.tap(QStringLiteral("tableCard_A1")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("billPane")), 10000);
        QVERIFY(app.tap(QStringLiteral("addFnb")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("menuPickerPanel")), 10000);
        sandbox::script({{"method", "POST"}, {"path", "/api/orders"}, {"drop_reply", true}});
        QVERIFY(journey::searchAndPickDish(app, QStringLiteral("cam vắt"), QStringLiteral("Nước cam vắt")));
        QTRY_COMPARE_WITH_TIMEOUT(linesAt(QStringLiteral("A1")), QStringList{"m-nuoc-cam x1 pending_confirm"}, 10000);
        QVERIFY(journey::searchAndPickDish(app, QStringLiteral("Dừa tươi"), QStringLiteral("Dừa tươi Bến Tre")));
        const auto sortedLines = [] {
            QStringList lines = linesAt(QStringLiteral("A1"));
            lines.sort();
            return lines;
        };
        QTRY_COMPARE_WITH_TIMEOUT(sortedLines(), (QStringList{"m-nuoc-cam x1 pending_confirm", "m-nuoc-dua x1 pending_confirm"}), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("billLine_2")) && app.shown(QStringLiteral("billLine_1")), 10000);
        QCOMPARE(billTitles(app).filter(QStringLiteral("Nước cam vắt")).size(), 1);
        QCOMPARE(billTitles(app).filter(QStringLiteral("Dừa tươi Bến Tre")).size(), 1);
        QVERIFY(app.shot(QStringLiteral("lost-save-reply")));
        QVERIFY(app.tap(QStringLiteral("menuPickerBack")));
        QVERIFY(app.tap(QStringLiteral("sendKitchen")));
        QTRY_COMPARE_WITH_TIMEOUT(sortedLines(), (QStringList{"m-nuoc-cam x1 new", "m-nuoc-dua x1 new"}), 10000);

        // Another till adds a coffee to A1 just as the cashier presses pay: the checkout reads the
        // order and asks what the server holds, coffee included.
        journey::control(QStringLiteral("tables/other-device"), {{"table_code", "A1"}, {"send", true}});
        QVERIFY(app.tap(QStringLiteral("payButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("checkoutDialog")), 10000);
        qint64 a1Total = 0;
        const ServerDay atCheckout = ServerDay::read();
        for (const Json &order : atCheckout.orders()) {
            if (order.value("table_code", std::string()) == "A1" && order.value("status", std::string()) == "open")
                a1Total = order["total"].get<qint64>();
        }
        QVERIFY(a1Total > 0);
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("checkoutHeaderPayable")), Fmt::money(double(a1Total)), 10000);
        QCOMPARE(billTitles(app).filter(QStringLiteral("Cà phê đen đá")).size(), 1);
        QVERIFY(app.shot(QStringLiteral("checkout-after-other-till")));
        QVERIFY(app.tap(QStringLiteral("checkoutCloseButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("checkoutDialog")), 10000);
        QCOMPARE(ServerDay::read().payments().size(), size_t(1));

        QCOMPARE(app.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestJourneyFaults)
#include "tst_journey_faults.moc"
