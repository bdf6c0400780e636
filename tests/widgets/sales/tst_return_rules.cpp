// ctest-label: unit
// The rules of a return without its dialog: what is still returnable after earlier returns (and which
// data fails the load), the refund total in whole đồng, the amount text, the body's keys in order,
// and which refusals lead to a manager's approval.
#include "return_rules.h"

#include "support/json_test_util.h"

#include <QtTest/QTest>

namespace {

// "id sold-returned price stock|-" per line.
QStringList returnRulesShape(const QList<ReturnLine> &lines)
{
    // Flattens lines to text so a failed QCOMPARE shows readable rows, e.g. "a 3-2 120000 stock".
    // Quantity and disposition are left out, so returnable() does not check them.
    QStringList out;
    for (const ReturnLine &l : lines)
        out << QStringLiteral("%1 %2-%3 %4 %5")
                   .arg(l.orderItemId)
                   .arg(l.sold)
                   .arg(l.returned)
                   .arg(l.unitPrice)
                   .arg(l.hasStockItem ? QStringLiteral("stock") : QStringLiteral("-"));
    return out;
}

// Takes the text by value because replace() edits it in place. Unlike a parse with exceptions off,
// a mistyped row throws here.
Json returnRulesJson(QString text) { return Json::parse(text.replace(u'\'', u'"').toStdString()); }

} // namespace

// Checks ReturnRules as plain functions, with no server or dialog. The data follows the path of a
// return: bill lines and earlier returns become ReturnLine rows, quantities set on those give the
// total and the items, and the items go into the body. needsApproval() then judges the text of a
// refusal.
class TestReturnRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void returnable_data()
    {
        QTest::addColumn<QString>("bill");    // JSON, ' for "
        QTest::addColumn<QString>("returns"); // JSON, ' for "
        QTest::addColumn<QStringList>("lines"); // empty with `fails`
        QTest::addColumn<bool>("fails");

        // The second line is deliberately thin: a numeric id, no name, no sku_id and a fractional
        // price. It comes out as "7 2-0 25000 -", with the price cut, not rounded.
        const QString bill = "[{'order_item_id':'a','qty':3,'name':'Cà phê','unit_price':120000,'sku_id':'sku-1'},"
                             "{'order_item_id':7,'qty':2,'unit_price':25000.9}]";
        QTest::newRow("nothing returned yet") << bill << "[]" << QStringList{"a 3-0 120000 stock", "7 2-0 25000 -"}
                                              << false;
        // 1 and 1.9 make 2 returned, not 3: fractions of a quantity are cut off.
        QTest::newRow("3 sold, 2 returned over two returns leaves 1")
            << bill << "[{'items':[{'order_item_id':'a','qty':1}]},{'items':[{'order_item_id':'a','qty':1.9}]}]"
            << QStringList{"a 3-2 120000 stock", "7 2-0 25000 -"} << false;
        // Line a has 3 - 3 = 0 left and disappears. The earlier return names '7' as text while the
        // bill has the number 7, so ids must be compared as text.
        QTest::newRow("a fully returned line is gone")
            << bill << "[{'items':[{'order_item_id':'a','qty':3},{'order_item_id':'7','qty':1}]}]"
            << QStringList{"7 2-1 25000 -"} << false;
        QTest::newRow("every line returned") << bill
            << "[{'items':[{'order_item_id':'a','qty':3}]},{'items':[{'order_item_id':'7','qty':2}]}]"
            << QStringList{} << false;
        // Entries that are not objects, and items that are not a list, are passed over; an item
        // without qty adds 0. The last item alone counts, giving 3-1.
        QTest::newRow("odd earlier returns are ignored")
            << bill << "[5, 'x', {'items':'a'}, {'items':[7, null, {'order_item_id':'a'}, {'order_item_id':'a','qty':1}]}]"
            << QStringList{"a 3-1 120000 stock", "7 2-0 25000 -"} << false;
        // The first four lines give no row. For d and e the missing unit price counts as 0, and an
        // empty or null sku_id means no stock item.
        QTest::newRow("no id, qty 0, no qty, empty sku are no rows or no stock")
            << "[{'qty':2,'unit_price':1000},{'order_item_id':'','qty':1},{'order_item_id':'b','qty':0},"
               "{'order_item_id':'c'},{'order_item_id':'d','qty':1,'sku_id':''},{'order_item_id':'e','qty':1,'sku_id':null}]"
            << "[]" << QStringList{"d 1-0 0 -", "e 1-0 0 -"} << false;
        // A missing qty counts as 0, but one of the wrong type stops the load instead of being
        // guessed at.
        QTest::newRow("a bill qty that is text fails")
            << "[{'order_item_id':'a','qty':'3','unit_price':1000}]" << "[]" << QStringList{} << true;
        QTest::newRow("a unit price that is text fails")
            << "[{'order_item_id':'a','qty':3,'unit_price':'1000'}]" << "[]" << QStringList{} << true;
        // Read as 0, this qty would offer a unit for return that has already been returned.
        QTest::newRow("an earlier return's qty that is text fails")
            << bill << "[{'items':[{'order_item_id':'a','qty':'1'}]}]" << QStringList{} << true;
    }
    void returnable()
    {
        QFETCH(QString, bill);
        QFETCH(QString, returns);
        QFETCH(QStringList, lines);
        QFETCH(bool, fails);
        const Json billLines = returnRulesJson(bill);
        const Json earlier = returnRulesJson(returns);
        if (fails) {
            // Must be this exception type; any other one, or none, fails the row.
            QVERIFY_THROWS_EXCEPTION(ReturnDataError, ReturnRules::returnableLines(billLines, earlier));
            return;
        }
        QCOMPARE(returnRulesShape(ReturnRules::returnableLines(billLines, earlier)), lines);
    }

    // Quantity × whole unit price over every line; a price of 25000.9 counts as 25000.
    void refundTotal()
    {
        QList<ReturnLine> lines = ReturnRules::returnableLines(
            returnRulesJson("[{'order_item_id':'a','qty':3,'unit_price':120000},{'order_item_id':'b','qty':5,'unit_price':25000.9}]"),
            Json::array());
        // Freshly loaded lines start with quantity 0, so nothing is refunded until the user picks
        // something.
        QCOMPARE(ReturnRules::refundTotal(lines), qint64(0));
        lines[0].quantity = 1;
        lines[1].quantity = 3;
        // 1 × 120000 + 3 × 25000. Keeping the fraction would give 195002.7, so the price is cut
        // before it is multiplied.
        QCOMPARE(ReturnRules::refundTotal(lines), qint64(195000));
    }

    // Groups of three are counted from the right, and the minus sign stands before the first
    // group.
    void money_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0đ";
        QTest::newRow("three digits") << qint64(999) << "999đ";
        QTest::newRow("thousand") << qint64(1000) << "1.000đ";
        QTest::newRow("millions") << qint64(1234567) << "1.234.567đ";
        QTest::newRow("negative") << qint64(-5000) << "-5.000đ";
    }
    void money()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, text);
        QCOMPARE(ReturnRules::money(amount), text);
    }

    // Items with a quantity only, in list order; the optional keys only when not empty.
    void body_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("first attempt, no PIN")
            << "" << "" << QStringList{"items", "reason", "refund_method", "idempotency_key"};
        QTest::newRow("with the PIN handed in")
            << "8642" << "" << QStringList{"items", "reason", "refund_method", "security_pin", "idempotency_key"};
        // PIN and token can both be present, since approval can follow an attempt that already
        // carried the PIN.
        QTest::newRow("approved") << "8642" << "tok"
                                  << QStringList{"items", "reason", "refund_method", "security_pin", "approval_token",
                                                 "idempotency_key"};
    }
    void body()
    {
        QFETCH(QString, pin);
        QFETCH(QString, token);
        QFETCH(QStringList, keys);
        // Line b keeps its starting quantity of 0 and must drop out of the items; c is given no
        // disposition and so shows the default, "restock".
        QList<ReturnLine> lines(3);
        lines[0].orderItemId = QStringLiteral("a");
        lines[0].quantity = 2;
        lines[0].disposition = QStringLiteral("damaged");
        lines[1].orderItemId = QStringLiteral("b");
        lines[2].orderItemId = QStringLiteral("c");
        lines[2].quantity = 1;
        const Json body = ReturnRules::body(ReturnRules::items(lines), QStringLiteral("  Khách đổi ý "),
                                            QStringLiteral("cash"), pin, token, QStringLiteral("rt_1"));
        QCOMPARE(testjson::keysOf(body), keys);
        // Compared as text to pin down the key order within an item too.
        QCOMPARE(testjson::text(body["items"]),
                 QStringLiteral(R"([{"order_item_id":"a","qty":2,"disposition":"damaged"},)"
                                R"({"order_item_id":"c","qty":1,"disposition":"restock"}])"));
        QCOMPARE(testjson::text(body["reason"]), QStringLiteral("Khách đổi ý"));
    }

    // The decision rests on the wording of the server's message, so a change of that wording
    // changes who gets asked for a PIN.
    void needsApproval_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("approval");
        QTest::newRow("server's refusal") << "Trả hàng, hoàn tiền cần Quản lý/Admin uỷ quyền" << true;
        QTest::newRow("uỷ quyền anywhere") << "Exception: Thao tác cần uỷ quyền" << true;
        // A cut-off message is enough, as this opening is matched by itself. "Trả hàng thất bại"
        // below shares the first two words but lacks the comma, so it does not match.
        QTest::newRow("the start of the refusal") << "Trả hàng, ho" << true;
        // The tone mark sits on the other vowel, which makes different characters. The match is
        // exact and does not fold the two spellings together.
        QTest::newRow("ủy written the other way") << "Cần ủy quyền" << false;
        QTest::newRow("other refusal") << "Không đủ quyền" << false;
        QTest::newRow("return failed") << "Trả hàng thất bại" << false;
    }
    void needsApproval()
    {
        QFETCH(QString, failure);
        QFETCH(bool, approval);
        QCOMPARE(ReturnRules::needsApproval(failure), approval);
    }
};

// Pure functions need no GUI, so a QCoreApplication will do.
QTEST_GUILESS_MAIN(TestReturnRules)
#include "tst_return_rules.moc"
