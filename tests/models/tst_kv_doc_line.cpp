// A warehouse document line: where its unit and cost come from (initial unit, scanned unit, base
// unit; a unit's cost, the base cost, or what was typed), the units it offers, its total and cost
// warning, and the base units it moves when it is counted in a pack.
#include "models/kv_doc_line.h"

#include <QtTest/QTest>

namespace {

// Soda counted in cans ("lon"), sold by six-packs and cartons.
const char *const kSoda = R"({"id":"sku-coca","code":"DU-COCA330","barcode":"8936012300116","name":"Coca-Cola lon 330ml",
  "unit":"lon","cost":7000,"stock":96,
  "units":[{"name":"lốc","factor":6,"barcode":"8936012301169","cost":40000},
           {"name":"thùng","factor":24,"barcode":"18936012300113","cost":156000}]})";

// Compares by JSON text instead of by value, so that an integer 3 and a real 3.0 stay distinct,
// and gives an absent number a form of its own, "none".
QByteArray kvLineWritten(const std::optional<JsonNumber> &n)
{
    return n ? QByteArray::fromStdString(n->toJson().dump()) : QByteArray("none");
}

} // namespace

// Follows a document line from the item's JSON to the numbers it yields. The constructor picks a
// unit and a cost, selectUnit may replace the cost, and the user's typing goes into the text
// fields behind qty() and cost(). Totals, the cost warning and the base-unit figures are then
// derived from those texts and the chosen unit. Several rows pin the difference between values
// from the server and typed ones, which follow different number formats.
class TestKvDocLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The cost a new line starts with, and after choosing a unit.
    void unitCost_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("select"); // "" keeps the constructor's unit
        QTest::addColumn<QString>("cost");
        // The item's 72000 is not used when there is no units list. With an empty list, two rows
        // down, the same item starts at 72000, so a list has to be present for the base cost to
        // count.
        QTest::newRow("no units list: empty even with an item cost")
            << QByteArray(R"({"unit":"gói","cost":72000})") << "" << "";
        QTest::newRow("units not a list: empty")
            << QByteArray(R"({"unit":"gói","cost":72000,"units":"thùng"})") << "" << "";
        QTest::newRow("empty units: the base cost for the base unit")
            << QByteArray(R"({"unit":"gói","cost":72000,"units":[]})") << "" << "72000";
        // In a server text the dot is the decimal point. In a typed field it groups thousands, as
        // the totals rows show with "1.250".
        QTest::newRow("base cost as text read plainly")
            << QByteArray(R"({"unit":"gói","cost":"72000.5","units":[]})") << "" << "72000.5";
        QTest::newRow("a unit's own cost")
            << QByteArray(kSoda) << "thùng" << "156000";
        // The search does not stop at the first matching name: a cost of 0 counts as not set, and
        // the later entry's text "150000" is taken.
        QTest::newRow("a zero-cost unit is passed over for a later one of the same name")
            << QByteArray(R"({"unit":"lon","cost":7000,"units":[{"name":"thùng","cost":0},{"name":"thùng","cost":"150000"}]})")
            << "thùng" << "150000";
        // With no usable cost for the carton, the field keeps the 7000 which the constructor took
        // from the base cost.
        QTest::newRow("only a zero-cost unit: the cost stays")
            << QByteArray(R"({"unit":"lon","cost":7000,"units":[{"name":"thùng","cost":0}]})") << "thùng" << "7000";
        // "Thùng" does not match "thùng", so no unit cost is found and 7000 stays.
        QTest::newRow("unit names are compared with their case")
            << QByteArray(R"({"unit":"lon","cost":7000,"units":[{"name":"Thùng","cost":150000}]})") << "thùng" << "7000";
        // The list is consulted before the item's own cost, hence 6800 and not 7000.
        QTest::newRow("a unit listed under the base name wins over the base cost")
            << QByteArray(R"({"unit":"lon","cost":7000,"units":[{"name":"lon","cost":6800}]})") << "lon" << "6800";
        QTest::newRow("elements that are not objects are skipped")
            << QByteArray(R"({"unit":"lon","cost":7000,"units":["thùng",3,{"name":"thùng","cost":150000}]})") << "thùng" << "150000";
    }
    void unitCost()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, select);
        QFETCH(QString, cost);
        KvDocLine line(parseJson(item), QStringLiteral("sku"), JsonNumber(1));
        // Rows with an empty name skip the call and so test the constructor's choice alone.
        if (!select.isEmpty())
            line.selectUnit(select);
        QCOMPARE(line.cost()->text(), cost);
    }

    void startingUnit_data()
    {
        QTest::addColumn<QString>("initialUnit");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("cost");
        // The three rows climb the order of precedence: the item's base unit, then the unit
        // scanned by barcode, then the initial unit passed by the caller. The cost follows the
        // unit that wins.
        QTest::newRow("base unit") << "" << "" << "lon" << "7000";
        QTest::newRow("scanned carton") << "" << "thùng" << "thùng" << "156000";
        QTest::newRow("initial unit over the scanned one") << "lốc" << "thùng" << "lốc" << "40000";
    }
    void startingUnit()
    {
        QFETCH(QString, initialUnit);
        QFETCH(QString, picked);
        QFETCH(QString, unit);
        QFETCH(QString, cost);
        Json item = parseJson(kSoda);
        // The key is left out, not set to an empty text, when nothing was scanned.
        if (!picked.isEmpty())
            item["_picked_unit"] = sstr(picked);
        KvDocLine line(item, QStringLiteral("sku"), JsonNumber(2), {.initialUnit = initialUnit});
        QCOMPARE(line.selectedUnit(), unit);
        QCOMPARE(line.cost()->text(), cost);
        // Choosing a unit does not convert the quantity: 2 stays 2, whether cans or cartons.
        QCOMPARE(line.qty()->text(), QStringLiteral("2"));
    }

    // A saved line keeps its own cost: the unit does not overwrite it.
    void initialCostIsKept()
    {
        Json item = parseJson(kSoda);
        item["_picked_unit"] = "thùng";
        // The scanned carton would bring its own 156000; the saved 150000 has to win over it, or
        // reopening a document would change its costs.
        KvDocLine line(item, QStringLiteral("sku"), JsonNumber(1.5),
                       {.initialCost = JsonNumber(150000), .lot = QStringLiteral("L1"), .exp = QStringLiteral("31/12/2027")});
        QCOMPARE(line.cost()->text(), QStringLiteral("150000"));
        QCOMPARE(line.qty()->text(), QStringLiteral("1.5"));
        QCOMPARE(line.lot()->text(), QStringLiteral("L1"));
        // A date that was not passed leaves an empty field, not a missing one.
        QCOMPARE(line.mfg()->text(), QString());
        QCOMPARE(line.exp()->text(), QStringLiteral("31/12/2027"));
        // Choosing another unit later does take that unit's cost.
        line.selectUnit(QStringLiteral("lốc"));
        QCOMPARE(line.cost()->text(), QStringLiteral("40000"));
    }

    void availableUnits()
    {
        // "Gói" is both the base unit and a listed one but is offered once. Entries with no name
        // or an empty name are left out.
        const Json item = parseJson(R"({"unit":"Gói","units":[{"name":"Cái"},{"name":"Gói"},{"barcode":"x"},{"name":""}]})");
        KvDocLine line(item, QStringLiteral("sku"), JsonNumber(1), {.initialUnit = QStringLiteral("Cái")});
        QCOMPARE(line.availableUnits(), (QStringList{QStringLiteral("Cái"), QStringLiteral("Gói")}));
        // With neither a base unit nor a list, the choice is empty and no blank entry is made up.
        KvDocLine bare(parseJson(R"({"units":null})"), QStringLiteral("sku"), JsonNumber(1));
        QCOMPARE(bare.availableUnits(), QStringList());
    }

    void codes_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("code");
        QTest::newRow("code") << QByteArray(R"({"id":"a","code":"CF-1","barcode":"893"})") << "CF-1";
        // An empty code counts as missing, so the barcode steps in; the id is used when neither is
        // there, and a numeric id becomes text.
        QTest::newRow("barcode without a code") << QByteArray(R"({"id":"a","code":"","barcode":"893"})") << "893";
        QTest::newRow("id last") << QByteArray(R"({"id":42})") << "42";
    }
    void codes()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, code);
        QCOMPARE(KvDocLine(parseJson(item), QStringLiteral("sku"), JsonNumber(1)).code(), code);
    }

    void totals_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QByteArray>("total");
        QTest::addColumn<QString>("warning");
        // A typed dot groups thousands, so "15.000" is 15000 and the total is 2 × 15000 = 30000,
        // still written as an integer.
        QTest::newRow("whole times whole stays whole") << "2" << "15.000" << QByteArray("30000") << "";
        QTest::newRow("typed 1.250 is 1250") << "1.250" << "2" << QByteArray("2500") << "";
        // The comma is the decimal sign: 1.5 × 20000 gives 30000.0, a real even though its value
        // is whole.
        QTest::newRow("decimal comma quantity") << "1,5" << "20000" << QByteArray("30000.0") << "";
        // The total treats an unreadable quantity as 0, while baseQty() reports no value at all
        // for an unreadable one.
        QTest::newRow("unreadable quantity counts as 0") << "abc" << "20000" << QByteArray("0") << "";
        QTest::newRow("empty cost counts as 0") << "3" << "" << QByteArray("0") << "";
        // The warning is advice only: the total is still worked out from the negative cost.
        QTest::newRow("negative cost") << "1" << "-5000" << QByteArray("-5000") << "Số tiền âm";
        QTest::newRow("a barcode in the cost")
            << "1" << "8936012300017" << QByteArray("8936012300017")
            << "Số tiền quá lớn bất thường — nghi lệch cột / mã vạch lọt vào cột giá";
    }
    void totals()
    {
        QFETCH(QString, qty);
        QFETCH(QString, cost);
        QFETCH(QByteArray, total);
        QFETCH(QString, warning);
        KvDocLine line(parseJson(kSoda), QStringLiteral("sku"), JsonNumber(1));
        // Replaces the texts that the constructor filled in, as typing in the form would, so the
        // typed number format applies.
        line.qty()->setText(qty);
        line.cost()->setText(cost);
        QCOMPARE(QByteArray::fromStdString(line.lineTotal().toJson().dump()), total);
        QCOMPARE(line.costWarning().value_or(QString()), warning);
    }

    // What the line moves on the server, in base units: a carton picked by its barcode is 24 cans at
    // the carton's cost shared among them.
    void baseUnits_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QByteArray>("baseQty");
        QTest::addColumn<QByteArray>("baseCost");
        QTest::newRow("base unit") << QByteArray(kSoda) << "lon" << "5" << "7000" << QByteArray("5") << QByteArray("7000");
        // Quantity goes up by the factor and cost goes down by it: 2 × 24 = 48 cans, at 156000 /
        // 24 = 6500 each. The value of the line stays 312000.
        QTest::newRow("two cartons") << QByteArray(kSoda) << "thùng" << "2" << "156000" << QByteArray("48") << QByteArray("6500");
        // 0.5 × 6 is written as the real 3.0, and 40000 / 6 is passed on unrounded.
        QTest::newRow("half a six-pack") << QByteArray(kSoda) << "lốc" << "0,5" << "40000" << QByteArray("3.0") << QByteArray("6666.666666666667");
        QTest::newRow("factor as text") << QByteArray(R"({"unit":"chai","units":[{"name":"thùng","factor":"24","cost":80000}]})")
                                        << "thùng" << "1" << "80000" << QByteArray("24") << QByteArray("3333.3333333333335");
        // A missing factor is not taken as 1, which would book one carton as a single bottle.
        QTest::newRow("a unit without a factor cannot be sent")
            << QByteArray(R"({"unit":"chai","units":[{"name":"thùng","cost":80000}]})") << "thùng" << "1" << "80000"
            << QByteArray("none") << QByteArray("none");
        // selectUnit accepts a name that the item does not list; the conversion is where it yields
        // no value.
        QTest::newRow("a unit the item does not list")
            << QByteArray(kSoda) << "két" << "1" << "1000" << QByteArray("none") << QByteArray("none");
        // The two results are independent: without a readable quantity the cost per can is still
        // known.
        QTest::newRow("unreadable quantity") << QByteArray(kSoda) << "thùng" << "" << "156000" << QByteArray("none") << QByteArray("6500");
        // The empty unit name matches the item's absent base unit, so the figures pass through
        // unchanged.
        QTest::newRow("item without units or unit") << QByteArray(R"({"id":"x"})") << "" << "3" << "10" << QByteArray("3") << QByteArray("10");
    }
    void baseUnits()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, unit);
        QFETCH(QString, qty);
        QFETCH(QString, cost);
        QFETCH(QByteArray, baseQty);
        QFETCH(QByteArray, baseCost);
        KvDocLine line(parseJson(item), QStringLiteral("sku"), JsonNumber(1));
        // The unit goes first because selectUnit may write that unit's cost into the field; done
        // last, it could overwrite the typed cost.
        line.selectUnit(unit);
        line.qty()->setText(qty);
        line.cost()->setText(cost);
        QCOMPARE(kvLineWritten(line.baseQty()), baseQty);
        QCOMPARE(kvLineWritten(line.baseUnitCost()), baseCost);
    }

    // The stock a line shows: a number as it is, a text read as a number, anything else 0.
    void stockReadsServerValues_data()
    {
        // Holds raw JSON, so a text value carries its own quotes. Empty bytes mean that the item
        // has no stock key.
        QTest::addColumn<QByteArray>("stock");
        QTest::addColumn<double>("value");
        QTest::newRow("number") << QByteArray("12") << 12.0;
        QTest::newRow("text") << QByteArray(R"("12")") << 12.0;
        QTest::newRow("real text") << QByteArray(R"("2.5")") << 2.5;
        QTest::newRow("missing") << QByteArray() << 0.0;
        QTest::newRow("unreadable text") << QByteArray(R"("mười")") << 0.0;
        QTest::newRow("null") << QByteArray("null") << 0.0;
    }
    void stockReadsServerValues()
    {
        QFETCH(QByteArray, stock);
        QFETCH(double, value);
        const QByteArray item = stock.isEmpty() ? QByteArray(R"({"id":"x","unit":"cái"})")
                                                : R"({"id":"x","unit":"cái","stock":)" + stock + "}";
        const KvDocLine line(parseJson(item), QStringLiteral("sku"), JsonNumber(1));
        QCOMPARE(line.stock().toDouble(), value);
    }

    // The line reads the form's item, not a copy: a reload of the stock shows.
    void itemIsShared()
    {
        // The test keeps a writable pointer and hands the line a read-only one to the same object,
        // so a later change to the item is made behind the line's back.
        auto item = std::make_shared<Json>(parseJson(kSoda));
        KvDocLine line(std::shared_ptr<const Json>(item), QStringLiteral("sku"), JsonNumber(1));
        // Read before the change, so that a stock remembered from this first call would be caught
        // by the second check.
        QCOMPARE(line.stock().toInt(), 96);
        (*item)["stock"] = "90";
        QCOMPARE(line.stock().toInt(), 90);
        QCOMPARE(line.name(), QStringLiteral("Coca-Cola lon 330ml"));
        QCOMPARE(line.stockType(), QStringLiteral("sku"));
    }
};

QTEST_GUILESS_MAIN(TestKvDocLine)
#include "tst_kv_doc_line.moc"
