// The rules of a purchase spreadsheet: the comparison form of names and batches, the similarity that
// proposes items, the merged cost (never NaN), the columns a row is read from and the new item's body.
#include "kv_excel.h"
#include "purchase_import_rules.h"
#include "utils/kv_numbers.h"

#include <QtTest/QTest>

#include <cmath>

// Checks the pure functions of the purchase import with small tables and hand-made sheets, without
// a server or a window. Qt Test runs a slot once for each row that the slot of the same name
// ending in _data adds, and QFETCH reads that row's columns by name. The later tests build a
// KvSpreadsheetData in memory and follow it from its headers through a single row to a whole file,
// where KvImportException carries the message for the person importing. The last one turns a row
// into the JSON body for creating an item.
class TestPurchaseImportRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Punctuation counts as a blank, runs of blanks shrink to one and the ends are trimmed, so "
    // L-001 " and "L   001" both become "l 001". Accents stay, since they tell Vietnamese words
    // apart. A text of symbols alone ends up empty, so callers must expect an empty comparison
    // form from a text that was not empty.
    void matchText_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("case and punctuation") << "  L-001 " << "l 001";
        QTest::newRow("blank runs") << "L   001" << "l 001";
        QTest::newRow("vietnamese kept") << "Giá Sỉ" << "giá sỉ";
        QTest::newRow("symbols only") << "--/" << "";
    }
    void matchText()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(purchaseMatchText(in), out);
    }

    // The value is the number of shared words divided by the number of different words in both
    // names. "cà phê" and "cà sữa" share 1 of 3, giving a third; "bột cacao 500g" and "bột cacao
    // 1kg" share 2 of 4, giving a half. The offered column pins the limit between those two: a
    // half is proposed, a third is not.
    void similarity_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("row");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("offered");
        QTest::newRow("one of two each: a third") << "cà phê" << "cà sữa" << 1.0 / 3 << false;
        QTest::newRow("two of three each: a half") << "bột cacao 500g" << "bột cacao 1kg" << 0.5 << true;
        QTest::newRow("empty name") << "Cà phê" << "  " << 0.0 << false;
        QTest::newRow("same words any order and case") << "Robusta Cà phê hạt 250g" << "cà phê hạt robusta 250G" << 1.0 << true;
    }
    void similarity()
    {
        QFETCH(QString, item);
        QFETCH(QString, row);
        QFETCH(double, value);
        QFETCH(bool, offered);
        // Compared with a tolerance, because a third has no exact double.
        QVERIFY(qAbs(purchaseSimilarity(item, row) - value) < 1e-9);
        // A list of one item turns the limit into a size: 1 when the item is proposed, 0 when it
        // is not.
        Json items = Json::array({Json{{"name", item.toStdString()}}});
        QCOMPARE(purchaseMatchCandidates(items, row).size(), offered ? 1 : 0);
    }

    // The eight "bột cacao loại N" names each share 2 of 4 words with the search, a half, so all
    // of them qualify. The exact name is added last, at index 8, and scores 1. Nine candidates
    // must therefore be sorted before they are cut to six, or the best one would be lost. The
    // result holds positions in the items array, not items.
    void candidatesBestFirstAtMostSix()
    {
        Json items = Json::array();
        for (int i = 0; i < 8; ++i)
            items.push_back(Json{{"name", QStringLiteral("bột cacao loại %1").arg(i).toStdString()}});
        items.push_back(Json{{"name", "bột cacao"}});
        const QList<int> offered = purchaseMatchCandidates(items, QStringLiteral("Bột cacao"));
        QCOMPARE(offered.size(), 6);
        QCOMPARE(offered.first(), 8);
    }

    // q at c merged into Q at C: the weighted cost, the old one without a usable cost or when the
    // quantities add up to nothing.
    void mergedCost_data()
    {
        QTest::addColumn<double>("qBefore");
        QTest::addColumn<double>("cBefore");
        QTest::addColumn<double>("qAdded");
        QTest::addColumn<QString>("cAdded"); // empty: none
        QTest::addColumn<QString>("expected");
        // (10 × 100 + 30 × 200) / 40 = 7000 / 40 = 175.
        QTest::newRow("weighted") << 10.0 << 100.0 << 30.0 << "200" << "175";
        QTest::newRow("no cost given") << 10.0 << 100.0 << 30.0 << "" << "100";
        QTest::newRow("zero cost given") << 10.0 << 100.0 << 30.0 << "0" << "100";
        QTest::newRow("both quantities zero") << 0.0 << 100.0 << 0.0 << "200" << "100";
        // 5 and -5 add up to 0, so the weighted formula would divide by zero; the old cost of 100
        // stays. The row above reaches the same zero from two empty quantities.
        QTest::newRow("adding up to nothing") << 5.0 << 100.0 << -5.0 << "200" << "100";
        // (1 × 1 + 2 × 2) / 3 = 5 / 3, which pins the digits written for a cost that does not come
        // out even.
        QTest::newRow("fraction") << 1.0 << 1.0 << 2.0 << "2" << "1.6666666666666667";
    }
    void mergedCost()
    {
        QFETCH(double, qBefore);
        QFETCH(double, cBefore);
        QFETCH(double, qAdded);
        QFETCH(QString, cAdded);
        QFETCH(QString, expected);
        // An empty cell becomes no cost at all, while "0" is parsed and arrives as a real zero.
        // Both must leave the old cost, but they reach the function as different inputs.
        const std::optional<JsonNumber> c = cAdded.isEmpty() ? std::nullopt : kvParseNum(cAdded);
        const JsonNumber merged = purchaseMergedCost(JsonNumber(qBefore), JsonNumber(cBefore), JsonNumber(qAdded), c);
        // Tested before the text, so a NaN or an infinity fails as such and not as an odd string.
        QVERIFY(std::isfinite(merged.toDouble()));
        QCOMPARE(kvNumText(merged), expected);
    }

    // A sheet needs at least one column that identifies the item and one for the quantity. Two
    // different headers meaning the same field ("Số lượng" and "Quantity") are refused as a double
    // mapping, while the same header twice, even in another case, is refused as a duplicate.
    void headersChecked_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("message"); // beginning; empty: accepted
        QTest::newRow("barcode alone identifies") << QStringList{"Mã vạch", "Số lượng"} << "";
        QTest::newRow("no identifier") << QStringList{"ĐVT", "Số lượng"} << "Thiếu định danh";
        QTest::newRow("no quantity") << QStringList{"Mã hàng", "Đơn giá"} << "Thiếu cột bắt buộc";
        QTest::newRow("two quantity columns") << QStringList{"Mã hàng", "Số lượng", "Quantity"} << "Nhiều cột cùng ánh xạ vào";
        QTest::newRow("doubled header") << QStringList{"Mã hàng", "Số lượng", "mã hàng"} << "Trùng tiêu đề cột";
    }
    void headersChecked()
    {
        QFETCH(QStringList, headers);
        QFETCH(QString, message);
        KvSpreadsheetData data;
        data.headers = headers;
        // Each row may end in one way only: returning is right when no message is expected,
        // throwing when one is. The check for an empty message in the catch is needed because
        // every string starts with the empty string, so an unexpected refusal would otherwise
        // pass.
        try {
            purchaseCheckImportHeaders(data);
            QVERIFY2(message.isEmpty(), "accepted");
        } catch (const KvImportException &e) {
            QVERIFY2(!message.isEmpty() && e.message.startsWith(message), qPrintable(e.message));
        }
    }

    // A row as texts: aliases, numbers written back, one entry per price-book column (a short row
    // gives it empty).
    void rowRead()
    {
        KvSpreadsheetData data;
        data.headers = {"Product code", "Tên sản phẩm", "Quantity", "Đơn giá", "Lô", "Giá theo bảng giá — Giá Sỉ",
                        "giá bán — Khách VIP"};
        QStringList problems;
        // Quantity and cost come back in plain number form: the dot in "1.000" groups thousands
        // and the comma in "12,5" is the decimal mark. Price-book cells keep their text as typed,
        // so "90.000" stays. Their keys are "price_book:" and the book's name in lower case,
        // whichever of the two header spellings was used.
        const Json a = purchaseImportRow(data, {"A1", "Trà", "1.000", "12,5", "L1", "90.000", "80000"}, 0, &problems);
        QCOMPARE(kvs(at(a, "code")), QStringLiteral("A1"));
        QCOMPARE(kvs(at(a, "qty")), QStringLiteral("1000"));
        QCOMPARE(kvs(at(a, "cost")), QStringLiteral("12.5"));
        QCOMPARE(kvs(at(a, "lot")), QStringLiteral("L1"));
        QCOMPARE(kvs(at(a, "price_book:giá sỉ")), QStringLiteral("90.000"));
        QCOMPARE(kvs(at(a, "price_book:khách vip")), QStringLiteral("80000"));
        QCOMPARE(problems, QStringList());
        // Three cells under seven headers: the missing ones read as empty texts and add no
        // problem. The same problems list is passed again, so it must still be empty after both
        // rows.
        const Json b = purchaseImportRow(data, {"A2", "Trà", "4"}, 3, &problems);
        QCOMPARE(kvs(at(b, "cost")), QString());
        QCOMPARE(kvs(at(b, "price_book:giá sỉ")), QString());
        QCOMPARE(problems, QStringList());
    }

    // What is wrong in a row, by the sheet row and column a person sees, left to right: a quantity
    // that is not a number above 0, a cost or price given that is not a number of 0 or more. Empty
    // prices and a cost of 0 are no problem.
    void rowProblems_data()
    {
        QTest::addColumn<QStringList>("cells"); // code, qty, cost, price, vat, book
        QTest::addColumn<QStringList>("problems");
        // Builds the expected sentence. The first arg fills %1 with the column; the second fills
        // the other three places in one pass, so a percent sign inside a header or a value is not
        // taken for a place to fill. The flag selects the quantity's wording, above 0, instead of
        // 0 or more.
        const auto wrong = [](int column, const QString &header, const QString &value, bool positive = false) {
            return QStringLiteral("Dòng 5, cột %1 (%2), giá trị \"%3\": %4").arg(column).arg(header, value,
                   positive ? QStringLiteral("cần một số lớn hơn 0.") : QStringLiteral("cần một số không âm."));
        };
        QTest::newRow("good, prices empty") << QStringList{"A1", "2", "", "", "", ""} << QStringList();
        QTest::newRow("good, zeros where allowed") << QStringList{"A1", "0,5", "0", "0", "0", "0"} << QStringList();
        QTest::newRow("quantity empty") << QStringList{"A1", "", "", "", "", ""} << QStringList{wrong(2, "Số lượng", "", true)};
        QTest::newRow("quantity zero") << QStringList{"A1", "0", "", "", "", ""} << QStringList{wrong(2, "Số lượng", "0", true)};
        QTest::newRow("quantity negative") << QStringList{"A1", "-3", "", "", "", ""} << QStringList{wrong(2, "Số lượng", "-3", true)};
        QTest::newRow("quantity with its unit") << QStringList{"A1", "12 gói", "", "", "", ""}
                                                << QStringList{wrong(2, "Số lượng", "12 gói", true)};
        QTest::newRow("cost text") << QStringList{"A1", "1", "x1", "", "", ""} << QStringList{wrong(3, "Đơn giá nhập", "x1")};
        QTest::newRow("cost negative") << QStringList{"A1", "1", "-100", "", "", ""} << QStringList{wrong(3, "Đơn giá nhập", "-100")};
        QTest::newRow("sale price text") << QStringList{"A1", "1", "", "150k", "", ""} << QStringList{wrong(4, "Giá bán", "150k")};
        QTest::newRow("vat negative") << QStringList{"A1", "1", "", "", "-8", ""} << QStringList{wrong(5, "VAT (%)", "-8")};
        QTest::newRow("price-book price text") << QStringList{"A1", "1", "", "", "", "mười"}
                                               << QStringList{wrong(6, "Giá theo bảng giá — Giá Sỉ", "mười")};
        // Wrong cells at positions 1, 3 and 5 are reported as columns 2, 4 and 6, since a person
        // counts columns from one. The good cells between them add nothing.
        QTest::newRow("several, left to right") << QStringList{"A1", "abc", "", "-1", "", "-2"}
                                                << QStringList{wrong(2, "Số lượng", "abc", true), wrong(4, "Giá bán", "-1"),
                                                               wrong(6, "Giá theo bảng giá — Giá Sỉ", "-2")};
    }
    void rowProblems()
    {
        QFETCH(QStringList, cells);
        QFETCH(QStringList, problems);
        KvSpreadsheetData data;
        data.headers = {"Mã hàng", "Số lượng", "Đơn giá nhập", "Giá bán", "VAT (%)", "Giá theo bảng giá — Giá Sỉ"};
        QStringList found;
        // No sheetRows are set here, so the row number comes from the index: 3 is named "Dòng 5",
        // one for the header row and one for counting from 1.
        purchaseImportRow(data, cells, 3, &found);
        QCOMPARE(found, problems);
    }

    // A file is read whole or not at all: its rows' problems, each row once, stop it; a code of no
    // item is no problem, its row waits to be matched. Rows named as the sheet shows them.
    void fileReadWholeOrNothing()
    {
        const Json items = Json::array({Json{{"id", "id-a1"}, {"code", "A1"}, {"name", "Trà"}}});
        KvSpreadsheetData data;
        data.headers = {"Mã hàng", "Số lượng", "Đơn giá nhập"};
        data.rows = {{"A1", "2", "100"}, {"X9", "1", ""}};
        data.sheetRows = {2, 4};
        const std::vector<PurchaseImportRow> rows = purchaseReadImportRows(data, items);
        QCOMPARE(int(rows.size()), 2);
        // The addresses are compared: a matched row points into the items array passed in, so that
        // array must outlive the rows and must not be changed while they are in use.
        QCOMPARE(rows[0].item, &items[0]);
        QCOMPARE(rows[1].item, nullptr);
        QCOMPARE(rows[1].sheetRow, 4);
        QCOMPARE(kvNumText(rows[1].qty), QStringLiteral("1"));

        // Three problems in two rows: the message counts rows, so it opens with 2. The third row
        // is good and repeats the code A1, which is no problem in itself. The rows are named 2 and
        // 4 from sheetRows, not from their positions.
        data.rows = {{"A1", "2", "-1"}, {"X9", "abc", "x"}, {"A1", "3", ""}};
        data.sheetRows = {2, 4, 5};
        try {
            purchaseReadImportRows(data, items);
            QFAIL("a file with bad rows was taken");
        } catch (const KvImportException &e) {
            QCOMPARE(e.message, QStringLiteral("2 dòng lỗi, chưa nạp dòng nào: Dòng 2, cột 3 (Đơn giá nhập), giá trị \"-1\": cần "
                                               "một số không âm. Dòng 4, cột 2 (Số lượng), giá trị \"abc\": cần một số lớn hơn 0. "
                                               "Dòng 4, cột 3 (Đơn giá nhập), giá trị \"x\": cần một số không âm."));
        }
    }

    // The body is compared as text, so the order of the keys counts too. Cost and price become
    // numbers ("150.000" gives 150000), an empty barcode stays an empty text, and the absent brand
    // and category become null. The lot is empty, yet the expiry date turns on both track_lot and
    // expiry_required; the date itself is not sent, and the opening stock is 0.
    void newItemBody()
    {
        const Json row{{"code", "NEW-1"}, {"barcode", ""}, {"name", "Bột cacao"}, {"unit", "gói"}, {"cost", "95000"},
                       {"price", "150.000"}, {"lot", ""}, {"expiry", "31/12/2027"}};
        QCOMPARE(QString::fromStdString(purchaseNewItemBody(row, QStringLiteral("wh-sala")).dump()),
                 QStringLiteral(R"({"code":"NEW-1","barcode":"","name":"Bột cacao","brand":null,"category":null,"unit":"gói","cost":95000,"price":150000,"price_pre_tax":0,"vat":0,"warehouse_id":"wh-sala","opening_stock":0,"track_lot":true,"expiry_required":true})"));
    }
};

// Supplies the program's main. The moc output is included below because the Q_OBJECT class is
// declared in this .cpp and not in a header.
QTEST_MAIN(TestPurchaseImportRules)
#include "tst_purchase_import_rules.moc"
