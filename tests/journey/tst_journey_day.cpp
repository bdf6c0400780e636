// ctest-label: journey
// ctest-env: TZ=Asia/Ho_Chi_Minh
// A table-service day in the real application, as a cashier goes through it: the branch, her tile
// and PIN, the POS from the launcher, the shift opened with its banknote count, a table, three dishes
// from the menu picker (one with an option and a note), the kitchen, the kitchen serving them, the
// pre-bill, the check-out in cash and then by a bank-transfer QR that the bank reports paid, the
// receipt printed, the table free, the bill in the history, the shift closed with its count and the
// session ended keeping the branch. Each step leaves build/journey/day-NN-<step>.png and checks what
// the server holds: one order, its lines, its payments, the shift's expected cash.
#include "journey_app.h"
#include "utils/fmt.h"

#include <QtTest/QTest>

using journey::JourneyApp;
using journey::ServerDay;

class TestJourneyDay : public QObject
{
    Q_OBJECT

    static QStringList serverLines() { return ServerDay::linesOf(journey::onlyOrder(ServerDay::read())); }
    static int jobCount(const char *type)
    {
        const ServerDay day = ServerDay::read();
        return int(std::count_if(day.printJobs().begin(), day.printJobs().end(),
                                 [type](const Json &j) { return j.value("type", std::string()) == type; }));
    }

private Q_SLOTS:
    void initTestCase() { sandbox::reset(); }

    void aDayAtTheTables()
    {
        JourneyApp app(QStringLiteral("day-"));
        QVERIFY(app.started());

        // The branch, her tile and PIN, the launcher, the POS.
        QVERIFY(journey::openPosAsCashier(app, true));
        QCOMPARE(ServerDay::read().shifts().size(), size_t(0));

        // The shift: two 500 000 notes and five 100 000 notes.
        QVERIFY(app.tap(QStringLiteral("shiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("denomField_2")), 10000);
        QVERIFY(app.type(QStringLiteral("denomField_0"), QStringLiteral("2")));
        QVERIFY(app.type(QStringLiteral("denomField_2"), QStringLiteral("5")));
        QTRY_COMPARE(app.textOf(QStringLiteral("countTotal")), QStringLiteral("1.500.000đ"));
        QVERIFY(app.shot(QStringLiteral("shift-count")));
        QVERIFY(app.tap(QStringLiteral("openShiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("shiftDialog")), 10000);
        {
            const ServerDay day = ServerDay::read();
            QCOMPARE(day.shifts().size(), size_t(1));
            QCOMPARE(day.shift()["status"].get<std::string>(), std::string("open"));
            QCOMPARE(day.shift()["opening_cash"].get<qint64>(), 1500000);
            QCOMPARE(day.expectedCash(), 1500000);
            QCOMPARE(day.orders().size(), size_t(0));
        }

        // A table: its bill opens beside the floor, still empty.
        QVERIFY(app.tap(QStringLiteral("tableCard_A1")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("billPane")), 10000);
        QCOMPARE(app.textOf(QStringLiteral("billTableTitle")), QStringLiteral("Bàn A1"));
        QTRY_VERIFY(app.shown(QStringLiteral("noOrderEmpty")));
        QVERIFY(app.shot(QStringLiteral("table")));
        QCOMPARE(ServerDay::read().orders().size(), size_t(0));

        // Three dishes from the menu picker: the phở with a large bowl and a note, then two drinks
        // without options. Each pick saves the bill.
        QVERIFY(app.tap(QStringLiteral("addFnb")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("menuPickerPanel")), 10000);
        QVERIFY(journey::searchAndPickDish(app, QStringLiteral("Phở bò"), QStringLiteral("Phở bò tái")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("menuOptionDialog")), 10000);
        const QString large = app.waitShownBy(QStringLiteral("menuOption_"), "title", QStringLiteral("Tô lớn"));
        QVERIFY(app.tap(large));
        QVERIFY(app.type(QStringLiteral("menuOptionNote"), QStringLiteral("ít hành")));
        QVERIFY(app.shot(QStringLiteral("dish-options")));
        QVERIFY(app.tap(QStringLiteral("menuOptionAdd")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("menuOptionDialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("billLine_0")), 10000);
        QVERIFY(journey::searchAndPickDish(app, QStringLiteral("cam vắt"), QStringLiteral("Nước cam vắt")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("billLine_1")), 10000);
        QVERIFY(journey::searchAndPickDish(app, QStringLiteral("Dừa tươi"), QStringLiteral("Dừa tươi Bến Tre")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("billLine_2")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(serverLines(), (QStringList{"m-pho-bo x1 pending_confirm", "m-nuoc-cam x1 pending_confirm",
                                                              "m-nuoc-dua x1 pending_confirm"}),
                                  10000);
        {
            const Json order = journey::onlyOrder(ServerDay::read());
            QCOMPARE(qstr(order["table_code"].get<std::string>()), QStringLiteral("A1"));
            const Json &pho = order["items"][0];
            QCOMPARE(qstr(pho["note"].get<std::string>()), QStringLiteral("ít hành"));
            QCOMPARE(pho["mods"].size(), size_t(1));
            QCOMPARE(qstr(pho["mods"][0]["name"].get<std::string>()), QStringLiteral("Tô lớn"));
            QCOMPARE(pho["unit_price"].get<qint64>(), 75000);
            QCOMPARE(order["total"].get<qint64>(), 75000 + 39000 + 35000);
        }
        QVERIFY(app.prop(QStringLiteral("billLine_0"), "detailText").toString().contains(QStringLiteral("ít hành")));
        QVERIFY(app.shot(QStringLiteral("dishes")));
        QVERIFY(app.tap(QStringLiteral("menuPickerBack")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("tableCard_A1")), 10000);

        // To the kitchen.
        QVERIFY(app.tap(QStringLiteral("sendKitchen")));
        QTRY_VERIFY_WITH_TIMEOUT(app.toastShown(QStringLiteral("Đã gửi món vào bếp/bar.")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(serverLines(), (QStringList{"m-pho-bo x1 new", "m-nuoc-cam x1 new", "m-nuoc-dua x1 new"}), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.prop(QStringLiteral("billLine_0"), "statusLabel").toString(),
                                  QStringLiteral("Chờ bếp"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("tableStatus_A1")), QStringLiteral("Chưa đủ món 0/3"), 10000);
        QVERIFY(app.shot(QStringLiteral("kitchen")));

        // The kitchen brings everything out: the floor hears it. The open bill is not reloaded by
        // events; the cashier taps the table again to see the lines' states.
        journey::control(QStringLiteral("tables/serve"), {{"table_code", "A1"}});
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("tableStatus_A1")), QStringLiteral("Đã đủ món"), 10000);
        QVERIFY(app.tap(QStringLiteral("tableCard_A1")));
        QTRY_COMPARE_WITH_TIMEOUT(app.prop(QStringLiteral("billLine_2"), "statusLabel").toString(),
                                  QStringLiteral("Đã phục vụ"), 10000);
        QCOMPARE(serverLines(), (QStringList{"m-pho-bo x1 served", "m-nuoc-cam x1 served", "m-nuoc-dua x1 served"}));
        QVERIFY(app.shot(QStringLiteral("served")));

        // The pre-bill.
        QVERIFY(app.tap(QStringLiteral("prebillButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.toastShown(QStringLiteral("Đã gửi lệnh in tạm tính.")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(jobCount("prebill") == 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("tableStatus_A1")), QStringLiteral("Đã in tạm tính"), 10000);
        QVERIFY(app.shot(QStringLiteral("prebill")));
        {
            const ServerDay day = ServerDay::read();
            QCOMPARE(day.orders().size(), size_t(1));
            QCOMPARE(day.payments().size(), size_t(0));
            QCOMPARE(day.expectedCash(), 1500000);
        }

        // Check-out, first 100 000đ in cash: a partial payment, the bill stays open for the rest.
        const qint64 total = 75000 + 39000 + 35000;
        const QString orderId = qstr(journey::onlyOrder(ServerDay::read())["id"].get<std::string>());
        QVERIFY(app.tap(QStringLiteral("payButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("checkoutDialog")), 10000);
        QVERIFY(app.tap(QStringLiteral("method_cash")));
        QVERIFY(app.type(QStringLiteral("amountField"), QStringLiteral("100000")));
        QVERIFY(app.tap(QStringLiteral("addLineButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("paymentLine_0")), 10000);
        QVERIFY(app.shot(QStringLiteral("checkout-cash")));
        QVERIFY(app.tap(QStringLiteral("checkoutConfirmButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("checkoutDialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ServerDay::read().payments().size() == 1, 10000);
        {
            const ServerDay day = ServerDay::read();
            const Json order = journey::onlyOrder(day);
            QCOMPARE(qstr(order["status"].get<std::string>()), QStringLiteral("open"));
            QCOMPARE(order["remaining_due"].get<qint64>(), total - 100000);
            QCOMPARE(qstr(day.payments()[0]["method"].get<std::string>()), QStringLiteral("cash"));
            QCOMPARE(day.payments()[0]["amount"].get<qint64>(), 100000);
            QCOMPARE(day.expectedCash(), 1500000 + 100000);
        }

        // The rest by bank transfer: the check-out asks only for what is left; the QR, which the bank
        // then reports paid; "payment:done" closes the check-out and frees the table.
        QVERIFY(app.tap(QStringLiteral("payButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("checkoutDialog")), 10000);
        QCOMPARE(app.prop(QStringLiteral("payableRow"), "value").toString(), Fmt::money(total - 100000));
        QVERIFY(app.tap(QStringLiteral("method_bank")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("qrImage")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("qrImage"))->property("status").toInt() == 1, 10000); // Image.Ready
        QVERIFY(app.shot(QStringLiteral("checkout-qr")));
        const Json paid = journey::control(QStringLiteral("payments/mark-paid"), {{"table_code", "A1"}});
        QCOMPARE(paid.value("fully_settled", false), true);
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("checkoutDialog")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.textOf(QStringLiteral("tableStatus_A1")), QStringLiteral("Trống"), 10000);
        QVERIFY(app.shot(QStringLiteral("paid")));
        {
            const ServerDay day = ServerDay::read();
            const Json order = journey::onlyOrder(day);
            QCOMPARE(qstr(order["status"].get<std::string>()), QStringLiteral("paid"));
            QCOMPARE(day.payments().size(), size_t(2));
            QCOMPARE(qstr(day.payments()[1]["method"].get<std::string>()), QStringLiteral("bank"));
            QCOMPARE(day.payments()[1]["amount"].get<qint64>(), total - 100000);
            QCOMPARE(day.paidTotal(), total);
            QCOMPARE(day.expectedCash(), 1500000 + 100000);
            QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/orders/%1/pay").arg(orderId)).size(), 1);
        }

        // The receipt goes to the printer and through its states: printed after one attempt at printing
        // (the job counts them; a poll could miss the short "printing" on a busy machine).
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<Json> jobs = ServerDay::read().jobsOf("receipt");
                return !jobs.isEmpty() && jobs.last().value("status", std::string()) == "printed";
            }(),
            10000);
        const QList<Json> receipts = ServerDay::read().jobsOf("receipt");
        QCOMPARE(receipts.size(), 1);
        QCOMPARE(receipts.first().value("attempts", 0), 1);

        // The bill in the history, its receipt beside it.
        QVERIFY(app.tap(QStringLiteral("historyButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("salesHistoryDialog")), 10000);
        QVERIFY(app.tap(QStringLiteral("historyRow_") + orderId));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("receiptPane")), 10000);
        const QString billNo = qstr(journey::onlyOrder(ServerDay::read())["bill_no"].get<std::string>());
        QTRY_VERIFY_WITH_TIMEOUT(app.textShown(billNo), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.textShown(QStringLiteral("Phở bò tái")), 10000);
        QVERIFY(app.shot(QStringLiteral("history")));
        // Escape, not the dialog's ✕: at this window size the ✕ lies under the window's own buttons
        // (their 62-high strip is drawn above the dialogs), so a tap on it lands on "maximise".
        QTest::keyClick(app.window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(QStringLiteral("salesHistoryDialog")), 10000);

        // The shift closes with its count (three 500 000 notes and one 100 000), which signs the
        // cashier out and keeps the branch.
        QVERIFY(app.tap(QStringLiteral("shiftButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("closeShiftButton")), 10000);
        QVERIFY(app.type(QStringLiteral("denomField_0"), QStringLiteral("3")));
        QVERIFY(app.type(QStringLiteral("denomField_2"), QStringLiteral("1")));
        QTRY_COMPARE(app.textOf(QStringLiteral("countTotal")), QStringLiteral("1.600.000đ"));
        QVERIFY(app.shot(QStringLiteral("shift-close")));
        QVERIFY(app.tap(QStringLiteral("closeShiftButton")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QTRY_VERIFY_WITH_TIMEOUT(app.shown(QStringLiteral("loginGateScreen")), 10000);
        QVERIFY(!app.waitShownBy(QStringLiteral("staffTile_"), "name", QStringLiteral("Nguyễn Thị Lan")).isEmpty());
        QVERIFY(!app.find(QStringLiteral("branchSelectScreen")) || !app.shown(QStringLiteral("branchSelectScreen")));
        QVERIFY(app.shot(QStringLiteral("signed-out")));
        {
            const ServerDay day = ServerDay::read();
            QCOMPARE(day.shifts().size(), size_t(1));
            const Json shift = day.shift();
            QCOMPARE(qstr(shift["status"].get<std::string>()), QStringLiteral("closed"));
            QCOMPARE(shift["expected_cash"].get<qint64>(), 1600000);
            QCOMPARE(shift["closing_cash"].get<qint64>(), 1600000);
            QCOMPARE(shift["report"]["bill_count"].get<qint64>(), 1);
            QCOMPARE(day.orders().size(), size_t(1));
            QCOMPARE(day.payments().size(), size_t(2));
        }

        QCOMPARE(app.takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestJourneyDay)
#include "tst_journey_day.moc"
