// The rules of a return tab, apart from the screen: units already returned counted from the past
// returns, the rows a bill gives (lines without an id or with nothing left dropped, tolerant reads of
// every field), the refund of a row (per-unit refunds first, else the net unit price) and the items
// sent, and the rows as the list shows them.
#include "l10n.h"
#include "retail_return_list_model.h"
#include "support/json_test_util.h"
#include "utils/fmt.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

using testjson::js;

// Turns a JSON array literal into the QList that rows(), total(), items() and the model take.
// returnedCounts() and refund() are given the parsed Json itself, so their tests call js()
// directly.
QList<Json> returnsListOf(const char *text)
{
    QList<Json> out;
    for (const Json &v : js(text))
        out.append(v);
    return out;
}

} // namespace

// QTest runs each private slot as a test of its own, and a slot ending in _data feeds the slot of
// the same name. The class has no fields, so every test builds its own input, and none relies on
// another having run. The expected values are worked out by hand from the literals.
class TestRetailReturns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pastReturnsAreCountedPerOrderItem()
    {
        // The numeric id 7 is counted under the text key "7", and the text quantity "1" counts as
        // a number. The malformed entries ("odd", items that are no array, a record without items,
        // the bare 5) add nothing and do not stop the count.
        const auto counts = RetailReturns::returnedCounts(js(R"([
            {"items":[{"order_item_id":"li-1","qty":2},{"order_item_id":7,"qty":"1"}]},
            {"items":[{"order_item_id":"li-1","qty":1.9},{"qty":4},"odd"]},
            {"items":"none"}, {"id":"no items"}, 5])"));
        QCOMPARE(counts.value(QStringLiteral("li-1")), 3); // 2 + 1 (fraction dropped)
        QCOMPARE(counts.value(QStringLiteral("7")), 1);
        // A returned item without an id is counted under the empty key. It can't reduce a bill
        // line, because rows() drops lines that have no id.
        QCOMPARE(counts.value(QString()), 4);
        // Only a list of returns is read: a single return object at the top level counts nothing,
        // even with well-formed items.
        QVERIFY(RetailReturns::returnedCounts(js(R"({"items":[{"order_item_id":"x","qty":1}]})")).isEmpty());
    }

    void rowsKeepWhatIsLeftToReturn()
    {
        const QList<Json> bill = returnsListOf(R"([
            {"order_item_id":"li-1","name":"Cà phê","sku_id":"sku-a","item_code":"CF1","item_barcode":"893",
             "unit_price":120000.7,"gross_amount":600000,"promotion_amount":75000,"net_amount":525000,
             "net_unit_price":105000,"unit_refunds":[105000,105000,null,"105000"],"qty":5},
            {"order_item_id":"li-2","name":"Trà","sku_id":"sku-b","qty":2},
            {"name":"Không có mã","qty":3},
            {"order_item_id":"","qty":3},
            {"order_item_id":"li-3","item_barcode":8935,"unit_price":"25000","qty":1,"unit_refunds":"odd"},
            {"order_item_id":"li-4","sku_id":"sku-gone","qty":"2"}])");
        // What is left is the sold quantity less this count: li-1 keeps 5 - 2 = 3, li-2 has 2 - 2
        // = 0 and is dropped. li-3 and li-4 have no entry and count as 0 returned.
        QHash<QString, qint64> returned{{QStringLiteral("li-1"), 2}, {QStringLiteral("li-2"), 2}};
        const QHash<QString, QString> pictures{{QStringLiteral("sku-a"), QStringLiteral("/assets/a.png")}};
        const QList<Json> rows = RetailReturns::rows(bill, returned, pictures);
        // li-2 is returned in full, the next two have no id.
        QCOMPARE(rows.size(), 3);
        // Compared as text, so a price written as 120000.0 would fail where a number comparison
        // could pass. The price 120000.7 loses its fraction, the null refund becomes 0 but holds
        // its place among the units, and the text "105000" becomes a number. A new row starts with
        // qty 0 and "restock".
        QCOMPARE(rows[0].dump(), js(R"({"order_item_id":"li-1","name":"Cà phê","sku_id":"sku-a","code":"CF1",
            "image":"/assets/a.png","unit_price":120000,"gross_amount":600000,"promotion_amount":75000,
            "net_amount":525000,"net_unit_price":105000,"unit_refunds":[105000,105000,0,105000],"sold":5,
            "returned":2,"qty":0,"disposition":"restock"})").dump());
        // Sold less returned, 5 - 2; the chosen qty plays no part in it.
        QCOMPARE(RetailReturns::left(rows[0]), 3);
        // No SKU: no picture, the barcode as the code, the unit price as the net one, no unit refunds.
        QCOMPARE(rows[1]["code"], Json("8935"));
        QCOMPARE(rows[1]["sku_id"], Json(""));
        QVERIFY(rows[1]["image"].is_null());
        QCOMPARE(rows[1]["net_unit_price"], Json(25000));
        QCOMPARE(rows[1]["unit_refunds"], Json::array());
        QCOMPARE(rows[1]["name"], Json(""));
        // A SKU that is not loaded has no picture either.
        QVERIFY(rows[2]["image"].is_null());
        QCOMPARE(rows[2]["sold"], Json(2));
        // With neither a net nor a unit price to read, the price falls to 0 and the row stays in
        // the list.
        QCOMPARE(rows[2]["net_unit_price"], Json(0));
    }

    void aRowRefundsItsChosenUnits_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<qint64>("refund");
        // 30000 + 30000. The net unit price of 1 is there to show it is ignored once per-unit
        // refunds exist; using it would give 2.
        QTest::newRow("two of the per-unit refunds") << QByteArray(R"({"unit_refunds":[30000,30000,29999],"qty":2,"net_unit_price":1})") << qint64(60000);
        // The units are summed one by one, since the last may differ: three times the first would
        // give 90000.
        QTest::newRow("all three") << QByteArray(R"({"unit_refunds":[30000,30000,29999],"qty":3})") << qint64(89999);
        // Units beyond the end of the list add nothing; they don't fall back to a unit price.
        QTest::newRow("more units than refunds") << QByteArray(R"({"unit_refunds":[30000,29999],"qty":4})") << qint64(59999);
        QTest::newRow("none chosen") << QByteArray(R"({"unit_refunds":[30000],"qty":0})") << qint64(0);
        QTest::newRow("net unit price, no refunds") << QByteArray(R"({"unit_refunds":[],"qty":3,"net_unit_price":25000})") << qint64(75000);
        QTest::newRow("net unit price, one unit") << QByteArray(R"({"qty":1,"net_unit_price":25000})") << qint64(25000);
        QTest::newRow("no quantity") << QByteArray(R"({"net_unit_price":25000})") << qint64(0);
        QTest::newRow("a free unit") << QByteArray(R"({"qty":2,"net_unit_price":0})") << qint64(0);
    }
    void aRowRefundsItsChosenUnits()
    {
        QFETCH(QByteArray, row);
        QFETCH(qint64, refund);
        QCOMPARE(RetailReturns::refund(js(row.constData())), refund);
    }

    void theTotalAndTheItemsComeFromTheChosenRows()
    {
        const QList<Json> rows = returnsListOf(R"([
            {"order_item_id":"li-1","sku_id":"a","unit_refunds":[30000,30000,29999],"qty":2,"disposition":"damaged"},
            {"order_item_id":"li-2","sku_id":"b","net_unit_price":25000,"qty":0,"disposition":"damaged"},
            {"order_item_id":"li-3","sku_id":"","net_unit_price":25000,"qty":1,"disposition":"damaged"},
            {"order_item_id":"li-4","sku_id":"c","net_unit_price":1000,"qty":3,"disposition":"restock"}])");
        // Per row: 30000 + 30000, then 0 for the row with no units chosen, 1 × 25000 and 3 × 1000,
        // together 88000.
        QCOMPARE(RetailReturns::total(rows), 60000 + 25000 + 3000);
        // In row order, unchosen rows left out, a row without a SKU always back into stock.
        QCOMPARE(RetailReturns::items(rows).dump(), js(R"([
            {"order_item_id":"li-1","qty":2,"disposition":"damaged"},
            {"order_item_id":"li-3","qty":1,"disposition":"restock"},
            {"order_item_id":"li-4","qty":3,"disposition":"restock"}])").dump());
        QCOMPARE(RetailReturns::total({}), 0);
        QVERIFY(RetailReturns::items({}).empty());
    }

    void theListShowsDisplayReadyRows()
    {
        // The texts compared below are Vietnamese, so the locale is set before the rows are shown.
        L10n::setLocale(QStringLiteral("vi"));
        QList<Json> rows = returnsListOf(R"([
            {"order_item_id":"li-1","name":"Cà phê","sku_id":"sku-a","code":"CF1","image":"/assets/a.png",
             "unit_price":120000,"promotion_amount":15000,"net_unit_price":105000,"unit_refunds":[105000,104999],
             "sold":5,"returned":3,"qty":2,"disposition":"damaged"},
            {"order_item_id":"li-2","name":"Túi","sku_id":"","code":"","image":null,"unit_price":5000,
             "promotion_amount":0,"net_unit_price":5000,"unit_refunds":[],"sold":1,"returned":0,"qty":0,
             "disposition":"restock"}])");
        RetailReturnListModel model;
        model.setServerUrl(QStringLiteral("http://127.0.0.1:9"));
        model.show(rows);
        // Holds the model by reference, so calls after a later show() read the new rows.
        const auto cell = [&model](int row, int role) { return model.data(model.index(row), role); };
        using M = RetailReturnListModel;
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(cell(0, M::PriceTextRole).toString(), QStringLiteral("CF1 · Giá gốc ") + Fmt::money(120000));
        // The refund of one unit, whatever is chosen.
        QCOMPARE(cell(0, M::PromoTextRole).toString(),
                 QStringLiteral("Khuyến mãi -") + Fmt::money(15000) + QStringLiteral(" · Thực hoàn ") + Fmt::money(105000));
        QCOMPARE(cell(0, M::CountTextRole).toString(), QStringLiteral("Đã bán 5 · Đã trả 3 · Còn 2"));
        // The 2 chosen units already equal the 2 left (5 - 3), so plus is off while minus stays
        // on.
        QCOMPARE(cell(0, M::CanIncreaseRole).toBool(), false);
        QCOMPARE(cell(0, M::CanDecreaseRole).toBool(), true);
        QCOMPARE(cell(0, M::DamagedRole).toBool(), true);
        QCOMPARE(cell(0, M::HasSkuRole).toBool(), true);
        QVERIFY(cell(0, M::ImageRole).toString().endsWith(QStringLiteral("/assets/a.png")));
        // No code, no promotion, no SKU, no picture.
        QCOMPARE(cell(1, M::PriceTextRole).toString(), QStringLiteral("Giá gốc ") + Fmt::money(5000));
        // Without a promotion the whole text is empty, the refund part included.
        QCOMPARE(cell(1, M::PromoTextRole).toString(), QString());
        QCOMPARE(cell(1, M::HasSkuRole).toBool(), false);
        QCOMPARE(cell(1, M::ImageRole).toString(), QString());
        QCOMPARE(cell(1, M::CanIncreaseRole).toBool(), true);

        // A changed choice updates its row in place; other rows replace the list.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // Both spies start after the first show(), so its own signals are not in the counts.
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        rows[1]["qty"] = 1;
        model.show(rows);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(cell(1, M::QtyRole).toInt(), 1);
        // Dropping li-1 changes which rows there are, so this time the model resets.
        model.show(rows.mid(1));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRetailReturns)
#include "tst_retail_returns.moc"
