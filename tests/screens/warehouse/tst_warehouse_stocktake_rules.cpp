// The count form's rules: the pasted table (pipes, tabs, commas; rule and header rows; batch groups of
// three), a count file written by openpyxl read into the same layout (a counted 0 kept, a cell holding
// "|" or a line break kept whole, dates), the refusals that name the row, the d/m/yyyy dates, the
// lines a save sends, and the signature.
#include "kv_excel.h"
#include "l10n.h"
#include "support/spreadsheet_fixture.h"
#include "utils/kv_numbers.h"
#include "warehouse_stocktake_rules.h"

#include <QtTest/QTest>

namespace {

// Items of a small store: a code that is also another item's barcode, and a grocery row found by barcode.
Json stocktakeItems()
{
    // Ids come as numbers and as strings, so the tests turn them into text before comparing.
    // "00483" is the code of item 483 and also the barcode of item "b", which makes the lookup
    // order visible in the result. "only-barcode" has an empty code, so nothing but its barcode
    // can find it. The TH rows are the ones the spreadsheet fixture counts.
    return Json::parse(R"([
        {"id": 60, "code": "00060", "barcode": "8930000000060", "name": "Hạt điều", "stock": 5},
        {"id": 483, "code": "00483", "barcode": "", "name": "Nho khô", "stock": 3},
        {"id": "b", "code": "ABC", "barcode": "00483", "name": "Mã trùng", "stock": 1},
        {"id": "only-barcode", "code": "", "barcode": "8939999", "name": "Chỉ mã vạch", "stock": 0},
        {"id": "sku-th-001", "code": "TH001", "barcode": "8936099900001", "name": "Mì gói", "stock": 12},
        {"id": "sku-th-004", "code": "TH004", "barcode": "8936099900004", "name": "Sữa tươi", "stock": 9},
        {"id": "sku-th-003", "code": "TH003", "barcode": "8936099900003", "name": "Dầu ăn", "stock": 4}
    ])");
}

// One imported line as "id|count|batch|expiry", the count "-" when left empty.
QStringList stocktakeLinesOf(const WhStocktakeImport &found)
{
    QStringList out;
    // The count is optional, and "-" keeps "nothing entered" apart from a counted 0; printing both
    // as 0 would hide the difference the import has to keep. Batch and expiry go in as they are,
    // so a batch named "L|01" adds a further "|" to the text.
    for (const WhStocktakeImportLine &line : found.lines)
        out << jsonValueText(at(line.item, "id")) + QLatin1Char('|') + (line.qty ? kvNumText(*line.qty) : QStringLiteral("-"))
                   + QLatin1Char('|') + line.lot + QLatin1Char('|') + line.exp;
    return out;
}

} // namespace

// Checks plain functions from text or Json to a result, with no server and no window, so the
// locale is the only set-up. Functions ending in _data fill a table whose column names must match
// the names fetched in the test of the same name.
class TestWarehouseStocktakeRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected messages are compared word for word in Vietnamese, so the language has to be
    // set before the first test runs.
    void initTestCase() { L10n::setLocale(QStringLiteral("vi")); }

    void pastedTables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("notFound");
        QTest::newRow("tabs, a batch group") << "00060\t\tL001\t15/10/2020\t1" << QStringList{"60|1|L001|15/10/2020"} << QStringList{};
        QTest::newRow("commas, a count") << "00483,5" << QStringList{"483|5||"} << QStringList{};
        // Both the full rule row and the lone "|-|" must vanish: neither becomes a line, and
        // neither is reported as a code that was not found.
        QTest::newRow("pipes with a rule row") << "| 00483 | 5 |\n|---|---|\n|-|" << QStringList{"483|5||"} << QStringList{};
        // A header is recognised with accents and capitals, and also as plain "ma hang" further
        // down the text. That second one carries a count of 2, yet it gives no line and no unknown
        // code. The blank line between them is skipped too.
        QTest::newRow("header row, CRLF") << "Mã hàng\tSố lượng\r\n00483\t5\r\n\r\nma hang,2" << QStringList{"483|5||"}
                                          << QStringList{};
        // "00483" fits item 483 by code and item "b" by barcode; the code wins, so the line goes
        // to 483. "abc" finds "ABC", so case does not matter, and 8939999 is reached through the
        // barcode.
        QTest::newRow("a code before a barcode") << "00483,1\nabc,2\n8939999,3" << QStringList{"483|1||", "b|2||", "only-barcode|3||"}
                                                 << QStringList{};
        QTest::newRow("barcode of another item") << "8930000000060,4" << QStringList{"60|4||"} << QStringList{};
        // Naming a batch is enough to make a line, and its unreadable count "abc" becomes 0. This
        // differs from a row with a code alone, whose count stays empty.
        QTest::newRow("batch without a readable count is 0") << "00060\t\tL1\t\tabc" << QStringList{"60|0|L1|"} << QStringList{};
        // The group holds neither a batch nor a count, so it makes no line and its date is
        // dropped; the row falls back to its own count of 7.
        QTest::newRow("an expiry alone adds nothing") << "00060\t7\t\t01/01/2027\t" << QStringList{"60|7||"} << QStringList{};
        // A count inside the group is enough to make a line even without a batch name, and here
        // the expiry is kept with it.
        QTest::newRow("a count without a batch") << "00060\t\t\t01/01/2027\t4" << QStringList{"60|4||01/01/2027"} << QStringList{};
        QTest::newRow("two batches") << "00060\t\tL1\t\t1\tL2\t1/2/2028\t2" << QStringList{"60|1|L1|", "60|2|L2|1/2/2028"}
                                     << QStringList{};
        QTest::newRow("no count left empty") << "00060" << QStringList{"60|-||"} << QStringList{};
        // "1.234" reads as 1234 because three digits after the point make a thousands group, while
        // "1,5" reads as 1.5. Item 60 appears twice and stays two lines in the order of the text;
        // counts are not merged here, and the 0 is kept.
        QTest::newRow("counts in either notation") << "00060\t1.234\n00483\t1,5\n00060\t0" << QStringList{"60|1234||", "483|1.5||", "60|0||"}
                                                   << QStringList{};
        // The row ",9" has a count but no code, so it is skipped without being reported. X1 and X2
        // are reported in the order they were pasted.
        QTest::newRow("codes not found") << "X1\n00060,1\n,9\nX2" << QStringList{"60|1||"} << QStringList{"X1", "X2"};
    }
    void pastedTables()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, notFound);
        // Splitting the text and matching the items are separate steps: the split yields plain
        // cells, and the same matching step serves rows read from a file.
        const WhStocktakeImport found = whStocktakeApplyRows(whStocktakeSplitPaste(text), stocktakeItems());
        QCOMPARE(stocktakeLinesOf(found), lines);
        QCOMPARE(found.notFound, notFound);
    }

    void importMessages()
    {
        // With no unknown codes the message uses another sentence, ending in "dòng kiểm".
        QCOMPARE(whStocktakeImportMessage(3, {}), QStringLiteral("Đã thêm 3 dòng kiểm"));
        // Seven codes are missing, but five are named and an ellipsis stands for the rest. With
        // two missing, as in the last case, both are named and there is no ellipsis.
        QCOMPARE(whStocktakeImportMessage(0, {"A", "B", "C", "D", "E", "F", "G"}),
                 QStringLiteral("Đã thêm 0 dòng. Không tìm thấy mã: A, B, C, D, E…"));
        QCOMPARE(whStocktakeImportMessage(1, {"A", "B"}), QStringLiteral("Đã thêm 1 dòng. Không tìm thấy mã: A, B"));
    }

    // A file written by another program: a counted 0 stays a count, a batch name holding "|" and a
    // line break stays one cell, a date cell and a typed date both arrive as d/m/yyyy.
    void countFileFromOpenpyxl()
    {
        const KvSpreadsheetData data = kvSpreadsheetDataFromBytes(spreadsheetFixture(QStringLiteral("stocktake")),
                                                                  QStringLiteral("kiem.xlsx"));
        const QList<QStringList> rows = whStocktakeFileRows(data);
        QCOMPARE(rows.size(), 4);
        // Just the code and the count are compared here; the 0 must arrive as the text "0" and not
        // as an empty cell.
        QCOMPARE(rows.at(0).mid(0, 2), (QStringList{"TH001", "0"}));
        // This row has a count of 9 and also two batches. The cells follow the pasted layout:
        // code, count, then batch, expiry and batch count twice, the last batch count being empty.
        QCOMPARE(rows.at(1), (QStringList{"8936099900004", "9", "L|01\nA", "15/10/2027", "4", "L02", "1/2/2028", ""}));
        const WhStocktakeImport found = whStocktakeApplyRows(rows, stocktakeItems());
        // Once a row names batches its own count gives no line: the 9 disappears, and the item
        // gets 4 for the first batch and 0 for L02, whose count cell is empty. TH003 has neither
        // count nor batch, so its line stays without a count.
        QCOMPARE(stocktakeLinesOf(found), (QStringList{"sku-th-001|0||", "sku-th-004|4|L|01\nA|15/10/2027",
                                                       "sku-th-004|0|L02|1/2/2028", "sku-th-003|-||"}));
        QCOMPARE(found.notFound, QStringList{"XX999"});
    }

    void countFileRefusals_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("message");
        QTest::newRow("no identifier") << QStringList{"Tên", "Số lượng thực tế"} << QStringList{"x", "1"}
                                       << QString("Thiếu định danh \"Mã hàng\"; cần ít nhất một cột nhận diện được hỗ trợ.");
        // A batch column does not stand in for the count column; the file is refused and the
        // message lists the headings it would accept.
        QTest::newRow("no count") << QStringList{"Mã hàng", "Lô 1"} << QStringList{"x", "1"}
                                  << QString("Thiếu cột bắt buộc \"Số lượng thực tế\" (chấp nhận: Số lượng thực tế, Số lượng, Quantity).");
        // "Số lượng" and "Quantity" both mean the count, and the reader does not choose between
        // them. Columns are numbered from 1, so the second and third headings are reported as 2
        // and 3.
        QTest::newRow("two count columns") << QStringList{"Mã hàng", "Số lượng", "Quantity"} << QStringList{"x", "1", "2"}
                                           << QString("Nhiều cột cùng ánh xạ vào \"Số lượng thực tế\": Số lượng [cột 2], Quantity [cột 3].");
    }
    void countFileRefusals()
    {
        QFETCH(QStringList, headers);
        QFETCH(QStringList, row);
        QFETCH(QString, message);
        KvSpreadsheetData data;
        data.headers = headers;
        data.rows = {row};
        try {
            whStocktakeFileRows(data);
            // QFAIL records the failure and returns, so a file that is accepted cannot pass just
            // because the catch block was not reached.
            QFAIL("accepted");
        } catch (const KvImportException &e) {
            QCOMPARE(e.message, message);
        }
    }

    // One unreadable count refuses the whole file, unlike pasted text, where an unreadable batch
    // count becomes 0. The message gives row, column, heading and the value itself, so the cell
    // can be found.
    void countThatIsNoNumberNamesItsRow()
    {
        const KvSpreadsheetData data = kvSpreadsheetDataFromBytes(spreadsheetFixture(QStringLiteral("stocktake-bad")),
                                                                  QStringLiteral("kiem.xlsx"));
        try {
            whStocktakeFileRows(data);
            QFAIL("accepted");
        } catch (const KvImportException &e) {
            QCOMPARE(e.message, QStringLiteral("Dòng 4, cột 7 (Số lượng thực tế), giá trị \"abc\": không phải số hợp lệ."));
        }
    }

    // A count shown in a field is read back by the typing rules: it must come back the same.
    void countTextsReadBackTheSame_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 5.0 << "5";
        QTest::newRow("one decimal") << 12.5 << "12.5";
        // Written as "1.234" this count would be read back as 1234. The extra zero leaves four
        // digits after the point, which cannot be a thousands group, so it reads as 1.234.
        QTest::newRow("three decimals") << 1.234 << "1.2340";
        // Four digits before the point already rule out a thousands group, so no zero has to be
        // added.
        QTest::newRow("four digits and three decimals") << 1234.567 << "1234.567";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void countTextsReadBackTheSame()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(whStocktakeCountText(JsonNumber(value)), text);
        // The text is parsed again by the typing rules, so a change to either the formatting or
        // the parsing that breaks the round trip shows up here.
        QCOMPARE(kvParseNum(text)->toDouble(), value);
    }

    void typedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("dd/mm/yyyy") << "15/10/2020" << "2020-10-15";
        QTest::newRow("d/m/yyyy, blanks") << " 1/2/2028 " << "2028-02-01";
        QTest::newRow("as the server sent it") << "2027-03-01" << "2027-03-01";
        // A day that does not exist goes out as typed; it is neither rolled over into March nor
        // silently emptied.
        QTest::newRow("no such day") << "31/02/2020" << "31/02/2020";
        QTest::newRow("empty") << "" << "";
    }
    void typedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(whStocktakeIsoDate(typed), sent);
    }

    // Only counts that read as 0 or more are sent; batch and expiry only when given.
    void saveBodyLines()
    {
        // The fields are item id, stock type, count, batch and expiry, the last three as typed.
        // The three lines for 483 hold a negative, an empty and an unreadable count, and none of
        // them may appear in the body. A batch of one blank counts as not given.
        const QList<WhStocktakeLineText> lines{
            {Json(60), "sku", "0", " ", ""},
            {Json("b"), "sku", "1.234", " L1 ", "15/10/2020"},
            {Json(483), "sku", "-2", "", ""},
            {Json(483), "sku", "", "", ""},
            {Json(483), "sku", "abc", "", ""},
            {Json("k"), "inventory", "2,5", "", "2027-03-01"},
        };
        const Json body = whStocktakeBodyLines(lines);
        // Comparing the written text also pins what a comparison of values could miss: the key
        // order, the id 60 staying a number and "b" a string, and whole counts written as 0 and
        // 1234 without decimals.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"([{"stock_type":"sku","item_id":60,"counted_qty":0},)"
                                R"({"stock_type":"sku","item_id":"b","counted_qty":1234,"lot_no":"L1","expiry_date":"2020-10-15"},)"
                                R"({"stock_type":"inventory","item_id":"k","counted_qty":2.5,"expiry_date":"2027-03-01"}])"));
    }

    // What another save changed, line by line: counts, lines added and removed, batches apart.
    void changedLinesByAnotherSave_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("changed");
        // Item "b" has no code, so its barcode is what names it in the result. Its two lines
        // differ only by batch and must be compared separately.
        const QString base = R"([{"item_id":"a","item_code":"A1","counted_qty":5},
                                 {"item_id":"b","item_code":"","barcode":"893","lot_no":"L1","counted_qty":2},
                                 {"item_id":"b","item_code":"","barcode":"893","lot_no":"L2","counted_qty":1}])";
        QTest::newRow("nothing") << base << base << QStringList{};
        QTest::newRow("a count") << base
                                 << R"([{"item_id":"a","item_code":"A1","counted_qty":6},
                                        {"item_id":"b","barcode":"893","lot_no":"L1","counted_qty":2},
                                        {"item_id":"b","barcode":"893","lot_no":"L2","counted_qty":1}])"
                                 << QStringList{"A1"};
        // The new count arrives as the string "4" and is still read as a number. The label adds
        // the batch, since "893" alone would not say which of the two lines changed.
        QTest::newRow("a batch's count") << base
                                         << R"([{"item_id":"a","item_code":"A1","counted_qty":5},
                                                {"item_id":"b","barcode":"893","lot_no":"L1","counted_qty":2},
                                                {"item_id":"b","barcode":"893","lot_no":"L2","counted_qty":"4"}])"
                                         << QStringList{"893 (L2)"};
        // The added line is named before the removed one. Item "c" has neither code nor barcode,
        // so its id is shown.
        QTest::newRow("added and removed") << base
                                           << R"([{"item_id":"c","counted_qty":1},
                                                  {"item_id":"b","barcode":"893","lot_no":"L1","counted_qty":2},
                                                  {"item_id":"b","barcode":"893","lot_no":"L2","counted_qty":1}])"
                                           << QStringList{"c", "A1"};
        // Counts are summed per item and batch before comparing: 3 + 2 equals 5, so nothing has
        // changed although one line is gone.
        QTest::newRow("one item on two lines, same total") << R"([{"item_id":"a","counted_qty":3},{"item_id":"a","counted_qty":2}])"
                                                           << R"([{"item_id":"a","counted_qty":5}])" << QStringList{};
    }
    void changedLinesByAnotherSave()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, changed);
        QCOMPARE(whStocktakeChangedLines(Json::parse(before.toStdString()), Json::parse(after.toStdString())), changed);
    }

    // What a balance books: an item with lines without a batch goes to their sum (its batch lines move
    // nothing more), one counted only by batches moves by their differences; unsent counts book nothing.
    void theBookedTotalFollowsTheBalance_data()
    {
        // Each line gives item, count as typed, batch, the item's stock and the quantity held in
        // that batch. The first case works out as (7 - 5) + (1 - 4) = -1.
        QTest::addColumn<QList<WhStocktakeBookLine>>("lines");
        QTest::addColumn<double>("total");
        QTest::newRow("plain lines") << QList<WhStocktakeBookLine>{{"a", "7", "", 5, 0}, {"b", "1", "", 4, 0}} << -1.0;
        // Each count is set against its own batch: (3 - 5) + (4 - 0) = 2. The item's stock of 20
        // plays no part.
        QTest::newRow("batches only: against each batch") << QList<WhStocktakeBookLine>{{"a", "3", "L1", 20, 5}, {"a", "4", "L2", 20, 0}}
                                                          << 2.0;
        // The stock is subtracted once for the item, not once per line: 3 + 4 - 10 = -3.
        QTest::newRow("one item on two plain lines") << QList<WhStocktakeBookLine>{{"a", "3", "", 10, 0}, {"a", "4", "", 10, 0}} << -3.0;
        // The plain line decides: 12 - 10 = 2. The batch line, 4 against 9, would add -5 if it
        // were counted as well.
        QTest::newRow("plain and batch lines of one item") << QList<WhStocktakeBookLine>{{"a", "4", "L1", 10, 9}, {"a", "12", "", 10, 0}}
                                                           << 2.0;
        // The same item in the other order. The batch line carries 0 as the stock, so a result of
        // 2 needs the plain line's 10.
        QTest::newRow("a batch line after the plain one") << QList<WhStocktakeBookLine>{{"a", "12", "", 10, 0}, {"a", "4", "L1", 0, 9}}
                                                          << 2.0;
        // Blanks around "L1" still make it a batch line: (0 - 15) + (2 - 0) = -13. The sum has to
        // close off item "a" before "b" is added.
        QTest::newRow("batch, then another item") << QList<WhStocktakeBookLine>{{"a", "0", " L1 ", 10, 15}, {"b", "2", "", 0, 0}}
                                                  << -13.0;
        QTest::newRow("unsent counts") << QList<WhStocktakeBookLine>{{"a", "", "", 10, 0}, {"b", "-2", "", 3, 0}, {"c", "x", "L", 0, 4}}
                                       << 0.0;
    }
    void theBookedTotalFollowsTheBalance()
    {
        QFETCH(QList<WhStocktakeBookLine>, lines);
        QFETCH(double, total);
        QCOMPARE(whStocktakeBookedTotal(lines), total);
    }

    void deltasAndSignature()
    {
        QCOMPARE(whStocktakeDelta(QStringLiteral("7"), 5), std::optional<double>(2));
        QCOMPARE(whStocktakeDelta(QStringLiteral("0"), 3), std::optional<double>(-3));
        // Without a usable count there is no difference at all, which is not the same as a
        // difference of 0; a negative count is treated the same way.
        QCOMPARE(whStocktakeDelta(QString(), 5), std::optional<double>());
        QCOMPARE(whStocktakeDelta(QStringLiteral("-1"), 5), std::optional<double>());
        // The key ignores blanks around the batch name, so a typed " L1 " meets the stock held
        // under "L1".
        QCOMPARE(whStocktakeLotKey(QStringLiteral("a"), QStringLiteral(" L1 ")), whStocktakeLotKey(QStringLiteral("a"), QStringLiteral("L1")));
        QVERIFY(whStocktakeLotKey(QStringLiteral("a"), QStringLiteral("L1")) != whStocktakeLotKey(QStringLiteral("a"), QStringLiteral("L2")));
        const QList<WhStocktakeLineText> lines{{Json(60), "sku", "1", "L1", "1/2/2028"}, {Json("b"), "sku", "", "", ""}};
        // The note is trimmed, while the expiry stays as typed and is not turned into the form a
        // save sends. The line without a count still adds its "b|||", so adding or removing an
        // empty line changes the signature too.
        QCOMPARE(whStocktakeSignature(QStringLiteral("wh"), QStringLiteral(" ghi chú "), lines),
                 QStringLiteral("whghi chú60|1|L1|1/2/2028b|||"));
    }
};

QTEST_GUILESS_MAIN(TestWarehouseStocktakeRules)
#include "tst_warehouse_stocktake_rules.moc"
