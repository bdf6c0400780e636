// ctest-label: unit
// The bill actions' and table operations' rules without a server: the typed discount, a customer's
// perk, the customer rows, the promotion picker's answers, the table picker's order and rows, and
// when the split picker offers its split.
#include "bill_actions.h"
#include "bill_actions_customer_dialog.h"
#include "bill_actions_voucher_picker.h"
#include "l10n.h"
#include "table_operations.h"
#include "table_operations_split_picker.h"
#include "table_operations_table_picker.h"

#include <QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace {

// Ids are built from the code, so "10" gives the table id "t-10" and, when in use, the order id
// "o-10"; the tests compare against these. An empty zone name leaves the zone id empty too.
TableModel rulesTable(const QString &code, bool inUse, std::optional<double> total = std::nullopt,
                      const QString &zone = QStringLiteral("Trong nhà"))
{
    TableModel table;
    table.id = QStringLiteral("t-") + code;
    table.code = code;
    table.zone = zone;
    table.zoneId = zone.isEmpty() ? QString() : QStringLiteral("z-1");
    // A total reaches the table only together with an order. One passed for a free table is
    // dropped, which is why the "no zone" row can pass 185000 and still get a plain free table.
    if (inUse) {
        table.orderId = QStringLiteral("o-") + code;
        table.orderTotal = total;
    }
    return table;
}

CartItemPtr rulesLine(const QString &id, const QString &name, double price, int qty)
{
    auto line = std::make_shared<CartItem>();
    line->id = id;
    line->menuItem.name = name;
    line->menuItem.price = price;
    line->qty = qty;
    return line;
}

// What a dialog state ended with; nothing while it is open.
std::optional<QVariant> rulesResultOf(DialogState &state, const std::function<void()> &act)
{
    // Empty means that the dialog did not finish. A dialog that finished with an empty answer
    // still leaves a QVariant here, so the two cases can be told apart.
    std::optional<QVariant> out;
    // Dropped on return: a later finish must not write into this frame.
    const auto listening = QObject::connect(&state, &DialogState::finished, [&out](const QVariant &v) { out = v; });
    // The connection has no receiver object, so the lambda runs directly inside the emit and the
    // result is in place as soon as the action returns. No event loop is needed.
    act();
    QObject::disconnect(listening);
    return out;
}

} // namespace

class TestBillActionsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { L10n::setLocale(QStringLiteral("vi")); }

    // Together the rows hold the result to the range from 0 to the subtotal, with 0 for text that
    // gives no number. "250.000" reads as 250000 and is cut to the subtotal of 200000.
    void typedDiscount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("discount");
        QTest::newRow("dots group thousands") << "50.000" << 200000.0 << 50000.0;
        QTest::newRow("plain") << "15000" << 200000.0 << 15000.0;
        QTest::newRow("unreadable") << "năm chục" << 200000.0 << 0.0;
        QTest::newRow("empty") << "" << 200000.0 << 0.0;
        // Read as a decimal point, the comma would give 50; read as a thousands mark, 50000. The
        // whole text counts as unreadable instead and gives 0.
        QTest::newRow("a comma is not a separator") << "50,000" << 200000.0 << 0.0;
        QTest::newRow("above the subtotal") << "250.000" << 200000.0 << 200000.0;
        QTest::newRow("below zero") << "-5000" << 200000.0 << 0.0;
        QTest::newRow("blanks around") << " 20.000 " << 200000.0 << 20000.0;
    }
    void typedDiscount()
    {
        QFETCH(QString, typed);
        QFETCH(double, subtotal);
        QFETCH(double, discount);
        QCOMPARE(BillActions::parseDiscount(typed, subtotal), discount);
    }

    // Each row is applied to a subtotal of 200000, fixed in customerPerk(). A percentage is taken
    // of that, 10 giving 20000, and no perk goes above it: 150 percent would be 300000 and is cut
    // to 200000.
    void customerPerk_data()
    {
        QTest::addColumn<QByteArray>("customer");
        QTest::addColumn<double>("discount");
        QTest::newRow("pct 10 of 200000") << QByteArray(R"({"perk_type":"pct","perk_value":10})") << 20000.0;
        QTest::newRow("pct as text") << QByteArray(R"({"perk_type":"pct","perk_value":"10"})") << 20000.0;
        QTest::newRow("pct above 100") << QByteArray(R"({"perk_type":"pct","perk_value":150})") << 200000.0;
        // The fraction has to survive: 3.3 percent of 200000 is 6600, while a rate cut to 3 would
        // give 6000.
        QTest::newRow("pct not rounded") << QByteArray(R"({"perk_type":"pct","perk_value":3.3})") << 6600.0;
        QTest::newRow("free") << QByteArray(R"({"perk_type":"free"})") << 200000.0;
        QTest::newRow("amount") << QByteArray(R"({"perk_type":"amount","perk_value":50000})") << 50000.0;
        QTest::newRow("amount above") << QByteArray(R"({"perk_type":"amount","perk_value":300000})") << 200000.0;
        QTest::newRow("none") << QByteArray(R"({"perk_type":"none","perk_value":10})") << 0.0;
        QTest::newRow("no perk") << QByteArray(R"({"name":"Lan"})") << 0.0;
        QTest::newRow("another type") << QByteArray(R"({"perk_type":"cash","perk_value":10})") << 0.0;
        QTest::newRow("unreadable value") << QByteArray(R"({"perk_type":"amount","perk_value":"nhiều"})") << 0.0;
    }
    void customerPerk()
    {
        QFETCH(QByteArray, customer);
        QFETCH(double, discount);
        const Json json = Json::parse(customer.toStdString());
        // QCOMPARE on doubles allows a tiny relative difference, so a percentage need not match to
        // the last bit, while an expected 0 leaves no such room.
        QCOMPARE(BillActions::customerDiscount(json, 200000), discount);
    }

    // The title is the name, else the company, else "Khách hàng". The subtitle joins phone, tax
    // code and company with " · ", leaves out what is absent or already the title, and shows a
    // dash when nothing remains.
    void customerRows_data()
    {
        QTest::addColumn<QByteArray>("customer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("name and phone") << QByteArray(R"({"name":" Lan ","phone":"0903"})") << "Lan" << "0903";
        QTest::newRow("company as title")
            << QByteArray(R"({"company":"Sao Mai","tax_code":"0312"})") << "Sao Mai" << "MST 0312";
        QTest::newRow("everything") << QByteArray(R"({"name":"Hòa","phone":"0977","tax_code":"80","company":"HB"})")
                                    << "Hòa" << "0977 · MST 80 · HB";
        QTest::newRow("nothing") << QByteArray(R"({"id":7})") << "Khách hàng" << "—";
    }
    void customerRows()
    {
        QFETCH(QByteArray, customer);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        const Json json = Json::parse(customer.toStdString());
        QCOMPARE(PosCustomerListModel::titleOf(json), title);
        QCOMPARE(PosCustomerListModel::subtitleOf(json), subtitle);
    }

    void theCurrentCustomerIsMarkedById()
    {
        // The current id is held as text while the first record carries the number 7, so the match
        // has to work across both JSON forms of an id.
        PosCustomerListModel model(QStringLiteral("7"));
        model.replaceAll({Json::parse(R"({"id":7,"name":"A"})"), Json::parse(R"({"id":"8","name":"B"})")});
        QVERIFY(model.data(model.index(0), PosCustomerListModel::CurrentRole).toBool());
        QVERIFY(!model.data(model.index(1), PosCustomerListModel::CurrentRole).toBool());
    }

    void voucherPickerAnswers()
    {
        RetailVoucher a;
        a.id = QStringLiteral("v1");
        a.name = QStringLiteral("Giảm 10%");
        RetailVoucher b;
        b.id = QStringLiteral("v2");
        {
            PosVoucherPickerDialogState picker(QStringLiteral("t"), {a, b}, QStringLiteral("v2"));
            QVERIFY(!picker.noneCurrent());
            QVERIFY(!picker.options().at(0).toMap().value(QStringLiteral("current")).toBool());
            QVERIFY(picker.options().at(1).toMap().value(QStringLiteral("current")).toBool());
            const auto none = rulesResultOf(picker, [&] { picker.chooseNone(); });
            QVERIFY(none);
            // toString() also gives an empty string for an invalid QVariant, so this line alone
            // could not tell "no promotion" from an answer without a value; the isValid() check
            // after it does.
            QCOMPARE(none->toString(), QString());
            QVERIFY(none->isValid());
        }
        {
            PosVoucherPickerDialogState picker(QStringLiteral("t"), {a, b}, std::nullopt);
            QVERIFY(picker.noneCurrent());
            const auto chosen = rulesResultOf(picker, [&] { picker.choose(0); });
            QCOMPARE(chosen->toString(), QStringLiteral("v1"));
        }
        {
            // Without options there is nothing to choose, not even "no promotion".
            PosVoucherPickerDialogState picker(QStringLiteral("t"), {}, QStringLiteral("v2"));
            QVERIFY(!picker.hasOptions());
            QVERIFY(!rulesResultOf(picker, [&] { picker.chooseNone(); }));
            QVERIFY(!picker.done());
        }
    }

    void tablePickerSortsCodesAsText()
    {
        const QList<TableModel> tables{rulesTable(QStringLiteral("9"), false), rulesTable(QStringLiteral("B1"), false),
                                       rulesTable(QStringLiteral("10"), false), rulesTable(QStringLiteral("1"), false)};
        TablePickerDialogState picker(QStringLiteral("Chuyển bàn A4 sang"), tables, false);
        QStringList codes;
        for (const TableModel &t : picker.tables())
            codes << t.code;
        // Compared as text, "10" comes before "9" because "1" sorts before "9"; a numeric sort
        // would give 1, 9, 10.
        QCOMPARE(codes, (QStringList{"1", "10", "9", "B1"}));
        // Positions count in the sorted list: 1 is "10", whereas in the list passed in it would be
        // "B1".
        const auto chosen = rulesResultOf(picker, [&] { picker.choose(1); });
        QCOMPARE(chosen->toString(), QStringLiteral("t-10"));
    }

    void tablePickerRows_data()
    {
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<bool>("totals");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("detail");
        QTest::newRow("free") << false << false << "Sân vườn" << "Sân vườn · Trống";
        QTest::newRow("in use, no totals") << true << false << "Sân vườn" << "Sân vườn · Đang có bill";
        QTest::newRow("in use with total") << true << true << "Sân vườn" << "Sân vườn · Đang có bill · 185.000đ";
        // Totals are on, yet a free table has none to show. "Khu vực" stands in for the missing
        // zone name.
        QTest::newRow("no zone") << false << true << "" << "Khu vực · Trống";
    }
    void tablePickerRows()
    {
        QFETCH(bool, inUse);
        QFETCH(bool, totals);
        QFETCH(QString, zone);
        QFETCH(QString, detail);
        // The same total goes in for each row of data. "in use, no totals" puts it on the table
        // and must still hide it, since totals are off there.
        TablePickerDialogState picker(QStringLiteral("x"), {rulesTable(QStringLiteral("S2"), inUse, 185000, zone)},
                                      totals);
        // value(0) gives an invalid QVariant on an empty list, so a missing row fails the
        // comparisons below rather than reading past the end.
        const QVariantMap row = picker.rows().value(0).toMap();
        QCOMPARE(row.value(QStringLiteral("title")).toString(), QStringLiteral("Bàn S2"));
        QCOMPARE(row.value(QStringLiteral("detail")).toString(), detail);
    }

    void splitIsOfferedForSomeButNotAllLines()
    {
        const QList<CartItemPtr> lines{rulesLine(QStringLiteral("a"), QStringLiteral("Cà phê"), 29000, 2),
                                       rulesLine(QStringLiteral("b"), QStringLiteral("Trà đào"), 45000, 1)};
        SplitItemsDialogState picker(QStringLiteral("A4"), lines);
        QCOMPARE(picker.title(), QStringLiteral("Tách bill bàn A4"));
        QCOMPARE(picker.rows().at(0).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("2× Cà phê"));
        QCOMPARE(picker.rows().at(0).toMap().value(QStringLiteral("amount")).toString(), QStringLiteral("58.000đ"));
        QVERIFY(!picker.canSplit());
        // confirm() with nothing ticked must not finish the state; the steps below go on with the
        // same picker.
        QVERIFY(!rulesResultOf(picker, [&] { picker.confirm(); }));
        picker.toggle(1);
        QVERIFY(picker.canSplit());
        picker.toggle(0);
        QVERIFY(!picker.canSplit()); // every line ticked
        QVERIFY(!rulesResultOf(picker, [&] { picker.confirm(); }));
        picker.toggle(1);
        QVERIFY(picker.canSplit());
        // The ticks so far run b, then b and a, then a alone, and now a and b: a line ticked again
        // goes to the end.
        picker.toggle(1);
        // In the order ticked.
        QCOMPARE(picker.ticked(), (QStringList{"a", "b"}));
        picker.toggle(0);
        QCOMPARE(picker.ticked(), QStringList{"b"});
        const auto chosen = rulesResultOf(picker, [&] { picker.confirm(); });
        QCOMPARE(chosen->toStringList(), QStringList{"b"});
    }

    void onlyThePaymentRecordedTextRefunds()
    {
        // The decision rests on the message text: one that says a payment is recorded counts,
        // while a plain failure to clear the table does not.
        QVERIFY(TableOperations::isPaymentRecorded(
            QStringLiteral("Bàn S2 đã ghi nhận thanh toán 40.000đ. Cần hoàn tiền trước khi dọn bàn.")));
        QVERIFY(!TableOperations::isPaymentRecorded(QStringLiteral("Không dọn được bàn")));
    }
};

// These rules need no window, so a QCoreApplication is enough. The moc include must follow because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBillActionsRules)
#include "tst_bill_actions_rules.moc"
