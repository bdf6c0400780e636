// ctest-label: unit
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The warehouse screen's rules: the feature table, VAT labels and their order, the stock filters and
// counts, a lot's days to expiry and its badge, the movement and document rows, and what a corrected
// document still sends after its earlier press landed.
#include "l10n.h"
#include "utils/json.h"
#include "utils/json_read.h"
#include "warehouse_doc_rules.h"
#include "warehouse_filters.h"
#include "warehouse_screen_methods.h"
#include "warehouse_stock_table.h"

#include <QtTest/QTest>

namespace {

// With exceptions turned off, malformed text gives a discarded value instead of a throw, so a
// typing slip in a row shows up as a failed comparison and not as an abort.
Json ruleJson(const char *text) { return Json::parse(text, nullptr, false); }

// Keeps the order of the items, so comparing the result with an expected list checks the order of
// the rows as well as which ones are there.
QStringList ruleIdsOf(const QList<Json> &items)
{
    QStringList ids;
    for (const Json &item : items)
        ids << whS(at(item, "id"));
    return ids;
}

// A small shelf: coffee by code and name, a VAT-free item, stock as text, as nothing and below zero.
const char *kRuleShelf = R"([
  {"id":"a","code":"CF-RB250","name":"Cà phê hạt Robusta","barcode":"8936012300017","category":"Cà phê","brand":"Ea Tu","vat":8,"stock":"12","low":false},
  {"id":"b","code":"TR-SEN","name":"Trà sen","barcode":"","category":"Trà","brand":"Tây Hồ","vat":null,"stock":3,"low":1},
  {"id":"c","code":"BK-PIA","name":"Bánh pía","category":"Bánh","brand":"","vat":"","low":"1"},
  {"id":"d","code":"DU-COCA","name":"Coca","category":"Đồ uống","brand":"Coca-Cola","vat":8.5,"stock":-2,"low":true},
  {"id":"e","code":"X","name":"Muối","category":"","vat":0,"stock":0}
])";

} // namespace

// Each test with several cases is a pair: the slot ending in _data fills a table and the slot of
// the same name runs once per row, reading the columns by name with QFETCH. A column renamed in
// one must be renamed in the other. The tests only read m_shelf, so they can run in any order.
class TestWarehouseRules : public QObject
{
    Q_OBJECT

    QList<Json> m_shelf;

private Q_SLOTS:
    // Qt Test runs this once before the first test.
    void initTestCase()
    {
        // The expected labels, titles and badges are Vietnamese texts, so the locale has to be set
        // before any rule builds one.
        L10n::setLocale(QStringLiteral("vi"));
        // Positions follow the text, a at 0 to e at 4. The index tests rely on that: find("c") has
        // to give 2, and the positions from filter() are looked up in this list.
        for (const Json &item : ruleJson(kRuleShelf))
            m_shelf << item;
    }

    // Flattens the groups into one list of titles and one of keys, so that moving a tab or a group
    // fails here just as removing one does.
    void featureTable()
    {
        QStringList keys, titles;
        for (const auto &group : whFeatureGroups()) {
            titles << group.title;
            for (const auto &tab : group.tabs)
                keys << tab.key;
        }
        QCOMPARE(titles, (QStringList{"Tồn kho", "Nghiệp vụ kho", "Mua hàng", "Giá bán"}));
        QCOMPARE(keys, (QStringList{"stock", "lots", "hist", "docs", "stocktake", "transfer", "internal", "purchase_in",
                                    "purchase_return", "suppliers", "pricebook"}));
        // The batches tab and the body agree on one key; unknown keys show the stock.
        QCOMPARE(whBodyFeature(whFeatureGroups().at(0).tabs.at(1).key), QStringLiteral("lots"));
        // Two different ways to end at the stock: "batches" is no key of the table, while
        // "suppliers" is one but has no body of its own.
        QCOMPARE(whBodyFeature(QStringLiteral("batches")), QStringLiteral("stock"));
        QCOMPARE(whBodyFeature(QStringLiteral("suppliers")), QStringLiteral("stock"));
        QVERIFY(whIsPageFeature(QStringLiteral("purchase_return")) && !whIsPageFeature(QStringLiteral("docs")));
    }

    void vatLabels_data()
    {
        // This column holds JSON source, not the value itself: null is a JSON null, and a pair of
        // quotes inside the raw string is an empty JSON text. Plain empty text here would not
        // parse.
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << "null" << "KCT";
        QTest::newRow("absent text") << R"("")" << "KCT";
        QTest::newRow("zero") << "0" << "0%";
        QTest::newRow("zero as text") << R"("0")" << "0%";
        QTest::newRow("whole") << "8" << "8%";
        // A whole rate loses its decimals even when it arrives as a real, so 10 and 10.0 share one
        // label and would count as one value in the sidebar.
        QTest::newRow("whole as real") << "10.0" << "10%";
        QTest::newRow("decimal") << "8.5" << "8.5%";
        QTest::newRow("decimal text") << R"("5.25")" << "5.25%";
    }
    void vatLabels()
    {
        QFETCH(QString, vat);
        QFETCH(QString, label);
        QCOMPARE(whVatLabel(ruleJson(vat.toUtf8().constData())), label);
    }

    // Builds one index and checks its counts by hand against the shelf. The counts belong to the
    // index, so the references taken below are good only while it lives.
    void sidebarValuesAndCounts()
    {
        // Counts over every item, taken once with the items; empty texts are not counted.
        const WhStockIndex index(m_shelf);
        const auto &brands = index.brandCounts();
        // Five items give three brands: c has an empty brand and e has none, and neither may
        // create an entry under the empty text.
        QCOMPARE(brands.value(QStringLiteral("Ea Tu")), 1);
        QVERIFY(!brands.contains(QString()));
        QCOMPARE(whSortedValues(brands), (QStringList{"Coca-Cola", "Ea Tu", "Tây Hồ"}));
        // Cà phê, Trà, Bánh and Đồ uống make four; the empty category of e is left out.
        QCOMPARE(index.categoryCounts().size(), 4);
        // VAT labels by rate, the one without a rate first.
        const auto &vats = index.vatCounts();
        // The null of b and the empty text of c fall under the same label, while the 0 of e is a
        // real rate and gets "0%".
        QCOMPARE(vats.value(QStringLiteral("KCT")), 2);
        // Sorting goes by the number in the label. Sorted as text, "8.5%" would come before "8%",
        // since the point sorts ahead of the percent sign only by character code luck.
        QCOMPARE(whSortedVatLabels(vats), (QStringList{"KCT", "0%", "8%", "8.5%"}));
        // The flag comes in several shapes: 1 for b, "1" for c and true for d all count. The false
        // of a and the missing flag of e do not.
        QCOMPARE(index.lowCount(), 3);
        // find() gives the position in the list the index was built from, and -1 for an id it does
        // not hold.
        QCOMPARE(index.find(QStringLiteral("c")), 2);
        QCOMPARE(index.find(QStringLiteral("zz")), -1);
    }

    // One index searched key after key, as the stock list is: each step finds what a fresh search
    // of the same text finds, whether the text grew, shrank or changed.
    void searchTypedKeyByKey_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QStringList>("last");
        QTest::newRow("typing on narrows") << QStringList{"c", "ca", "cà p", "ca phe"} << "all" << QStringList{"a"};
        // Going back to shorter texts must bring items back: "ca phe" leaves only a, and the empty
        // text at the end has to list all five again.
        QTest::newRow("erasing widens again") << QStringList{"ca phe", "ca ph", "c", ""} << "all"
                                              << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("blanks and case change nothing") << QStringList{"tra", "TRA ", "  tra  sen"} << "all" << QStringList{"b"};
        // After "tra" only b is left. "ban" finds c, which is not in that result, so a search that
        // only narrowed the previous result would come back empty.
        QTest::newRow("a text that does not contain the last") << QStringList{"tra", "ban"} << "all" << QStringList{"c"};
        // The stock filter applies at each step: d is the item with stock -2, and a, which also
        // matches "c", drops out because it has 12.
        QTest::newRow("a filter along") << QStringList{"c", "co", "coca"} << "out" << QStringList{"d"};
    }
    void searchTypedKeyByKey()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, stock);
        QFETCH(QStringList, last);
        // Made once, outside the loop, so whatever the index keeps from one search is still there
        // for the next. Building it inside the loop would leave nothing to test.
        WhStockIndex index(m_shelf);
        WhStockFilters filters;
        filters.stock = stock;
        QStringList ids;
        for (const QString &text : typed) {
            filters.search = text;
            ids.clear();
            // filter() gives positions in the list, not items, so they are turned into ids here
            // before they can be compared with the other search.
            for (const int i : index.filter(filters))
                ids << whS(at(m_shelf.at(i), "id"));
            // Compared after each text, since a wrong step in the middle could be hidden by a
            // correct last one.
            QCOMPARE(ids, ruleIdsOf(whFilterStock(m_shelf, filters)));
        }
        // The two searches agreeing is not enough, as both could be wrong in the same way; the
        // last result is also held against ids written out by hand.
        QCOMPARE(ids, last);
    }

    void stockFilters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QStringList>("ids");
        // The empty text means no choice for the search, category and VAT columns, but the stock
        // filter has a word for it, "all".
        QTest::newRow("nothing") << "" << "" << "" << "all" << QStringList{"a", "b", "c", "d", "e"};
        // The query has no accents and the name is "Cà phê hạt Robusta", so both sides have to be
        // folded before they are compared.
        QTest::newRow("accents folded") << "ca phe" << "" << "" << "all" << QStringList{"a"};
        // Code, name and barcode are searched as one text.
        QTest::newRow("end of code and start of name") << "rb250 cà" << "" << "" << "all" << QStringList{"a"};
        QTest::newRow("barcode") << "0017" << "" << "" << "all" << QStringList{"a"};
        // The end of one item and the start of the next are not one text.
        QTest::newRow("not across two items") << "coca x" << "" << "" << "all" << QStringList{};
        // "p" occurs in both the code BK-PIA and the name Bánh pía of c, which must still give one
        // row.
        QTest::newRow("found twice in an item, listed once") << "p" << "" << "" << "all" << QStringList{"a", "c"};
        QTest::newRow("the last item") << "muoi" << "" << "" << "all" << QStringList{"e"};
        QTest::newRow("category exact") << "" << "Trà" << "" << "all" << QStringList{"b"};
        // A chosen value that no item has gives an empty list; it is not dropped as if nothing had
        // been chosen.
        QTest::newRow("category no longer there") << "" << "Kẹo" << "" << "all" << QStringList{};
        QTest::newRow("VAT free") << "" << "" << "KCT" << "all" << QStringList{"b", "c"};
        // "12" as text counts as 12; no stock at all counts as 0.
        QTest::newRow("in stock") << "" << "" << "" << "instock" << QStringList{"a", "b"};
        // Out means zero or less: c has no stock field and counts as 0, d has -2 and e has 0.
        QTest::newRow("out") << "" << "" << "" << "out" << QStringList{"c", "d", "e"};
        // The number plays no part here: b is listed with 3 in stock, and e is not listed with 0
        // because it carries no flag.
        QTest::newRow("low is the server's flag") << "" << "" << "" << "low" << QStringList{"b", "c", "d"};
        QTest::newRow("filters together") << "" << "" << "8.5%" << "out" << QStringList{"d"};
    }
    void stockFilters()
    {
        QFETCH(QString, search);
        QFETCH(QString, category);
        QFETCH(QString, vat);
        QFETCH(QString, stock);
        QFETCH(QStringList, ids);
        WhStockFilters filters;
        filters.search = search;
        filters.category = category;
        filters.vat = vat;
        filters.stock = stock;
        QCOMPARE(ruleIdsOf(whFilterStock(m_shelf, filters)), ids);
        // The search text is left out on purpose of this sum: a row with only a search, such as
        // "muoi", expects no active filter.
        QCOMPARE(filters.anyActive(), !category.isEmpty() || !vat.isEmpty() || stock != u"all");
    }

    void daysLeft_data()
    {
        QTest::addColumn<qint64>("hoursAhead");
        QTest::addColumn<qint64>("days");
        // 36 hours are one and a half days, and the half is dropped.
        QTest::newRow("36 h ahead") << qint64(36) << qint64(1);
        QTest::newRow("23 h ahead") << qint64(23) << qint64(0);
        // Dropping goes towards zero on both sides: 20 hours ago is 0 and 30 hours ago, -1.25
        // days, is -1. Rounding down would give -1 and -2, and a lot would count as expired on its
        // last day.
        QTest::newRow("20 h ago") << qint64(-20) << qint64(0);
        QTest::newRow("30 h ago") << qint64(-30) << qint64(-1);
        QTest::newRow("7 days") << qint64(7 * 24) << qint64(7);
    }
    void daysLeft()
    {
        QFETCH(qint64, hoursAhead);
        QFETCH(qint64, days);
        // A fixed moment is handed to the rule, so the result does not depend on the clock of the
        // machine running the test.
        const QDateTime now(QDate(2026, 12, 16), QTime(10, 0));
        QCOMPARE(whDaysLeft(now.addSecs(hoursAhead * 3600), now), days);
    }

    void lotCards_data()
    {
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("line");
        // Now is 16/12/2026 10:00 local; a bare date is that day's local midnight.
        QTest::newRow("later today") << "2026-12-16T23:00:00+07:00" << "Còn 0 ngày" << "warn" << true
                                     << "Lô RB1 · HSD 16/12/2026";
        // Midnight was 10 hours ago, which counts as 0 days, so a lot stays a warning through its
        // expiry day and is not yet expired.
        QTest::newRow("today's midnight passed") << "2026-12-16" << "Còn 0 ngày" << "warn" << true
                                                 << "Lô RB1 · HSD 16/12/2026";
        // Midnight of the 14th is 58 hours back, that is -2 days, and a negative count turns the
        // badge to expired.
        QTest::newRow("two days ago") << "2026-12-14" << "Hết hạn" << "expired" << true << "Lô RB1 · HSD 14/12/2026";
        // From the 16th at 10:00 to midnight of the 24th is 7 days and 14 hours, counted as 7.
        // This is the last count that warns; the next row, at 8, is plain.
        QTest::newRow("a week") << "2026-12-24" << "Còn 7 ngày" << "warn" << true << "Lô RB1 · HSD 24/12/2026";
        QTest::newRow("eight days") << "2026-12-25" << "Còn 8 ngày" << "ok" << false << "Lô RB1 · HSD 25/12/2026";
        QTest::newRow("no expiry") << "" << "" << "" << false << "Lô RB1";
        // A date written day first is not read. The lot is then shown as one without an expiry,
        // with no badge, no warning and no date in its line.
        QTest::newRow("unreadable expiry") << "31/12/2026" << "" << "" << false << "Lô RB1";
    }
    void lotCards()
    {
        QFETCH(QString, expiry);
        QFETCH(QString, badge);
        QFETCH(QString, kind);
        QFETCH(bool, warning);
        QFETCH(QString, line);
        // Two more rules are set up here: the empty name must give way to item_name, and 12.6 must
        // be shown rounded, as 13.
        Json lot = {{"item_name", "Cà phê"}, {"name", ""}, {"lot_no", "RB1"}, {"qty", 12.6}, {"unit", "gói"}};
        // In the row without an expiry this stores an empty text, so the key is there and its
        // value is empty.
        lot["expiry_date"] = expiry.toStdString();
        const QVariantMap row = whLotRow(lot, QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        QCOMPARE(row.value("badge").toString(), badge);
        QCOMPARE(row.value("badgeKind").toString(), kind);
        QCOMPARE(row.value("warning").toBool(), warning);
        QCOMPARE(row.value("lotLine").toString(), line);
        QCOMPARE(row.value("name").toString(), QStringLiteral("Cà phê"));
        QCOMPARE(row.value("qtyText").toString(), QStringLiteral("13 gói"));
    }

    void movementRows_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("qtyText");
        QTest::addColumn<bool>("negative");
        // The time in each subtitle is local: 02:30 UTC, set in the test below, is 09:30 at
        // +07:00.
        QTest::newRow("sale") << "sale" << -2.0 << "Bán retail · 09:30 16/12/2026" << "-2 gói" << true;
        // Thousands are split by a point, as Vietnamese numbers are written, so -1500 reads
        // "-1.500".
        QTest::newRow("recipe") << "recipe" << -1500.0 << "Trừ recipe · 09:30 16/12/2026" << "-1.500 gói" << true;
        // Incoming quantities get an explicit plus sign, while the minus of outgoing ones comes
        // from the number.
        QTest::newRow("receipt") << "receipt" << 24.0 << "Nhập kho · 09:30 16/12/2026" << "+24 gói" << false;
        QTest::newRow("opening") << "opening" << 5.0 << "Mở tồn · 09:30 16/12/2026" << "+5 gói" << false;
        QTest::newRow("transfer out") << "transfer_out" << -3.0 << "Chuyển đi · 09:30 16/12/2026" << "-3 gói" << true;
        QTest::newRow("transfer in") << "transfer_in" << 3.0 << "Chuyển đến · 09:30 16/12/2026" << "+3 gói" << false;
        QTest::newRow("internal use") << "internal_use" << -1.0 << "Xuất nội bộ · 09:30 16/12/2026" << "-1 gói" << true;
        QTest::newRow("purchase return") << "purchase_return" << -4.0 << "Trả hàng nhập · 09:30 16/12/2026" << "-4 gói" << true;
        QTest::newRow("zero is in") << "stocktake" << 0.0 << "Kiểm kho · 09:30 16/12/2026" << "+0 gói" << false;
        // A type without a label is shown by its own key, so a movement of a new kind still has a
        // readable row.
        QTest::newRow("unknown type as is") << "spoilage" << -1.0 << "spoilage · 09:30 16/12/2026" << "-1 gói" << true;
    }
    void movementRows()
    {
        QFETCH(QString, type);
        QFETCH(double, qty);
        QFETCH(QString, subtitle);
        QFETCH(QString, qtyText);
        QFETCH(bool, negative);
        Json movement = {{"item_name", "Cà phê"}, {"qty", qty}, {"unit", "gói"}, {"created_at", "2026-12-16T02:30:00Z"}};
        // The type changes only the subtitle; the sign and the negative flag follow the quantity.
        movement["type"] = type.toStdString();
        const QVariantMap row = whMovementRow(movement);
        QCOMPARE(row.value("subtitle").toString(), subtitle);
        QCOMPARE(row.value("qtyText").toString(), qtyText);
        QCOMPARE(row.value("negative").toBool(), negative);
    }

    void documentCards_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("total");
        QTest::newRow("receipt") << R"({"id":"d1","code":"PN001","type":"receipt","created_at":"2026-12-16T02:30:00Z","total":150000})"
                                 << "#PN001" << "Nhập kho · 09:30 16/12/2026" << "150.000đ";
        // Three fallbacks in one row: an empty code gives way to the id, a missing time leaves out
        // the separator as well, and a total of 0 shows nothing.
        QTest::newRow("no code: the id") << R"({"id":"d2","code":"","type":"stocktake","total":0})"
                                         << "#d2" << "Điều chỉnh kiểm kê" << "";
        // A time or total that cannot be read is left out, and the rest of the card is still
        // built.
        QTest::newRow("unknown type, bad time") << R"({"id":"d3","type":"gift","created_at":"hôm qua","total":"abc"})"
                                                << "#d3" << "gift" << "";
        QTest::newRow("below zero") << R"({"id":"d4","code":"X","type":"internal_use","total":-5})"
                                    << "#X" << "Xuất dùng nội bộ" << "";
    }
    void documentCards()
    {
        QFETCH(QString, document);
        QFETCH(QString, code);
        QFETCH(QString, subtitle);
        QFETCH(QString, total);
        const QVariantMap row = whDocumentRow(ruleJson(document.toUtf8().constData()));
        QCOMPARE(row.value("codeText").toString(), code);
        QCOMPARE(row.value("subtitle").toString(), subtitle);
        QCOMPARE(row.value("totalText").toString(), total);
    }

    // ---- Transfers and internal use

    // Warehouses A (retail), B (kitchen) and C (neither), or A alone.
    void docFormDefaults_data()
    {
        QTest::addColumn<QString>("warehouses");
        QTest::addColumn<bool>("transfer");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("retail");
        // The order of the list matters: in these rows the target is the first warehouse listed
        // that is not the source, so A for B and C, and B for A.
        const QString abc = QStringLiteral(R"([{"id":"A","type":"retail"},{"id":"B","type":"kitchen"},{"id":"C","type":"other"}])");
        QTest::newRow("current kitchen") << abc << true << "B" << "B" << "A" << false;
        QTest::newRow("current other") << abc << true << "C" << "C" << "A" << false;
        QTest::newRow("current retail") << abc << true << "A" << "A" << "B" << true;
        // With no current warehouse, or one that is not in the list, the source falls back to the
        // first listed.
        QTest::newRow("current none") << abc << true << "" << "A" << "B" << true;
        QTest::newRow("current not listed") << abc << true << "Z" << "A" << "B" << true;
        QTest::newRow("internal use has no target") << abc << false << "B" << "B" << "<none>" << false;
        QTest::newRow("one warehouse") << R"([{"id":"A","type":"kitchen"}])" << true << "A" << "A" << "<none>" << false;
        // Ids sent as numbers are compared and returned as text, so the current "8" finds the id
        // 8. That warehouse has no type and so is not retail.
        QTest::newRow("numeric ids") << R"([{"id":7,"type":"retail"},{"id":8}])" << true << "8" << "8" << "7" << false;
        // With nothing to choose from there is no source, and a missing source counts as retail.
        QTest::newRow("no warehouses") << "[]" << true << "A" << "<none>" << "<none>" << true;
    }
    void docFormDefaults()
    {
        QFETCH(QString, warehouses);
        QFETCH(bool, transfer);
        QFETCH(QString, current);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, retail);
        QList<Json> list;
        for (const Json &w : ruleJson(warehouses.toUtf8().constData()))
            list.append(w);
        const WhDocDefaults got = whDocDefaults(list, current, transfer ? WhDocType::transfer : WhDocType::internalUse);
        // The marker keeps "no warehouse" apart from a warehouse whose id is an empty text, which
        // a plain empty default would hide.
        QCOMPARE(got.from.value_or(QStringLiteral("<none>")), from);
        QCOMPARE(got.to.value_or(QStringLiteral("<none>")), to);
        // Asked about the source just worked out, not the current id, so a wrong default can fail
        // this check too.
        QCOMPARE(whDocRetailSource(list, got.from), retail);
    }

    void docListRows_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<bool>("transfer");
        QTest::addColumn<qint64>("lines");
        QTest::addColumn<double>("value");
        // Counts and values of a transfer are halved, since its lines hold each move twice, once
        // leaving and once arriving. The half of a count is rounded up: 1 gives 1 and 5 gives 3.
        QTest::newRow("transfer of one") << R"({"line_count":1,"total_value":1000})" << true << qint64(1) << 500.0;
        QTest::newRow("transfer of four") << R"({"line_count":4,"total_value":"3000"})" << true << qint64(2) << 1500.0;
        QTest::newRow("transfer of five") << R"({"line_count":5})" << true << qint64(3) << 0.0;
        // The value keeps its sign when halved, so -8 gives -4; it is not cut off at zero.
        QTest::newRow("transfer of none") << R"({"line_count":0,"total_value":-8})" << true << qint64(0) << -4.0;
        // Internal use is not halved. A count sent as "5.9" is read as a number and cut to 5.
        QTest::newRow("internal use, fraction dropped") << R"({"line_count":"5.9","total_value":1000})" << false << qint64(5) << 1000.0;
        QTest::newRow("unreadable") << R"({"line_count":"năm","total_value":null})" << false << qint64(0) << 0.0;
    }
    void docListRows()
    {
        QFETCH(QString, doc);
        QFETCH(bool, transfer);
        QFETCH(qint64, lines);
        QFETCH(double, value);
        const Json d = ruleJson(doc.toUtf8().constData());
        const WhDocType kind = transfer ? WhDocType::transfer : WhDocType::internalUse;
        QCOMPARE(whDocLineCount(d, kind), lines);
        QCOMPARE(whDocValue(d, kind), value);
    }

    void docSearchAndDetail()
    {
        const Json doc = ruleJson(R"({"id":"sd-9","code":"CH000009","note":"Bổ sung Quầy tạp hóa","reason":"hàng tết"})");
        // Words may come in any order and from different fields: "QUẦY tết" takes one from the
        // note and one from the reason. A query of blanks has no words and matches each document.
        for (const char *query : {"tap hoa bo sung", "QUẦY tết", "ch000009", "sd-9", "   ", ""})
            QVERIFY2(whDocMatches(doc, QString::fromUtf8(query)), query);
        // Each word has to be found: "tap" and "hoa" are in the note, but "kho" and "bep" are
        // nowhere in the document.
        for (const char *query : {"tap hoa kho bep", "CH000010"})
            QVERIFY2(!whDocMatches(doc, QString::fromUtf8(query)), query);

        // Two lines going out, one with its quantity as text, two coming in, and an entry that is
        // no line at all.
        const Json detail = ruleJson(R"({"lines":[{"qty":-2,"item_name":"a"},{"qty":"-1","item_name":"b"},{"qty":2},{"qty":1},"x"]})");
        // A transfer shows only its outgoing lines, -2 and "-1". Internal use shows all four, and
        // the bare "x" is dropped in both.
        QCOMPARE(whDocShownLines(detail, WhDocType::transfer).size(), 2);
        QCOMPARE(whDocShownLines(detail, WhDocType::internalUse).size(), 4);
        QVERIFY(whDocShownLines(ruleJson(R"({"lines":[{"qty":3}]})"), WhDocType::transfer).isEmpty());
        QVERIFY(whDocShownLines(ruleJson(R"({"lines":"none"})"), WhDocType::internalUse).isEmpty());

        // Five codes are the most shown; a sixth is replaced by the ellipsis, not added.
        QCOMPARE(whDocMissingCodes({"a", "b", "c", "d", "e"}), QStringLiteral("a, b, c, d, e"));
        QCOMPARE(whDocMissingCodes({"a", "b", "c", "d", "e", "f"}), QStringLiteral("a, b, c, d, e…"));
    }

    // A transfer whose earlier press landed (10 cans and 5 bags moved): what a corrected form still
    // sends. Only a document of the missing quantities, and only when nothing asks for less and the
    // goods still go between the same warehouses.
    void docRest_data()
    {
        // The rest is compared as dumped text, so the order of the keys and the form of the number
        // count too: 2 must not come out as 2.0.
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("rest"); // the rest's lines, "" for none
        QTest::addColumn<bool>("less");
        QTest::addColumn<bool>("same");
        const QString doc = QStringLiteral(R"({"from_warehouse_id":"wh-a","to_warehouse_id":"%1","note":"%2","lines":[%3]})");
        const QString can = QStringLiteral(R"({"stock_type":"sku","item_id":"coca","qty":%1})");
        const QString bag = QStringLiteral(R"({"stock_type":"sku","item_id":"cafe","qty":%1})");
        QTest::newRow("the same") << doc.arg("wh-b", "", can.arg(10) + "," + bag.arg(5)) << "" << false << true;
        // 12 asked less 10 landed leaves 2 cans. The bags, 5 of 5, leave nothing and get no line,
        // not a line of 0.
        QTest::newRow("more cans") << doc.arg("wh-b", "", can.arg(12) + "," + bag.arg(5))
                                   << R"([{"stock_type":"sku","item_id":"coca","qty":2}])" << false << true;
        QTest::newRow("a line added, a note typed") << doc.arg("wh-b", "thêm", can.arg(10) + "," + bag.arg(5) + R"(,{"stock_type":"sku","item_id":"tra","qty":3})")
                                                    << R"([{"stock_type":"sku","item_id":"tra","qty":3}])" << false << true;
        // Lines of the same item are added up before the landed part is taken off: 6 + 6.5 - 10 =
        // 2.5, sent as one line.
        QTest::newRow("cans split on two lines") << doc.arg("wh-b", "", can.arg(6) + "," + bag.arg(5) + "," + can.arg(6.5))
                                                 << R"([{"stock_type":"sku","item_id":"coca","qty":2.5}])" << false << true;
        // Two more cans are wanted, yet nothing is sent, because 4 bags are fewer than the 5 that
        // landed. One item asking for less holds back the whole rest.
        QTest::newRow("fewer bags") << doc.arg("wh-b", "", can.arg(12) + "," + bag.arg(4)) << "" << true << true;
        // An item that is gone from the form counts as asking for 0, so removing the bags asks for
        // less.
        QTest::newRow("a line removed") << doc.arg("wh-b", "", can.arg(12)) << "" << true << true;
        // The quantities ask for more, so asksLess stays false; the changed target alone is what
        // stops the rest.
        QTest::newRow("another target") << doc.arg("wh-c", "", can.arg(12) + "," + bag.arg(5)) << "" << false << false;
    }
    void docRest()
    {
        QFETCH(QString, now);
        QFETCH(QString, rest);
        QFETCH(bool, less);
        QFETCH(bool, same);
        const Json landedBody = ruleJson(R"({"from_warehouse_id":"wh-a","to_warehouse_id":"wh-b","note":"","lines":[
            {"stock_type":"sku","item_id":"coca","qty":10},{"stock_type":"sku","item_id":"cafe","qty":5}]})");
        // Starts from an empty object, so what has landed is just this body: 10 coca and 5 cafe.
        const Json landed = whDocLanded(Json::object(), landedBody);
        const Json pressed = ruleJson(now.toUtf8().constData());
        const WhDocRest r = whDocRest(landed, landedBody, pressed);
        QCOMPARE(r.asksLess, less);
        QCOMPARE(r.sameWarehouses, same);
        // No rest becomes a null QString, which compares equal to the empty text of the column.
        QCOMPARE(r.rest ? QString::fromStdString(at(*r.rest, "lines").dump()) : QString(), rest);
        // The note comes from the form as it is now, not from the body that landed, so a note
        // typed in between is sent along.
        if (r.rest)
            QCOMPARE(at(*r.rest, "note"), at(pressed, "note"));
    }
};

// The rules need no window, so a core application is enough. The moc include below has to stay,
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWarehouseRules)
#include "tst_warehouse_rules.moc"
