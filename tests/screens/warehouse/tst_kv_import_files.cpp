// The three importers (transfer and internal use, stocktake, purchase) against files as a shop has
// them, written by openpyxl and saved again by LibreOffice: numbers stored as numbers beside numbers
// typed as texts, dates, blank rows, a stray cell far to the right of the headers. Exact line values,
// bad rows named by their sheet row; CSV files within the same bounds as workbooks.
#include "kv_excel.h"
#include "screens/purchasing/purchase_import_rules.h"
#include "warehouse_doc_rules.h"
#include "warehouse_stocktake_rules.h"

#include "support/spreadsheet_fixture.h"
#include "utils/json.h"
#include "utils/kv_numbers.h"

#include <QtTest/QTest>

namespace {

const QStringList kKvImportKinds{QStringLiteral("shop-transfer"), QStringLiteral("shop-transfer-bad"),
                                 QStringLiteral("shop-stocktake"), QStringLiteral("shop-stocktake-bad"),
                                 QStringLiteral("shop-purchase"), QStringLiteral("shop-purchase-bad")};

Json kvImportItems()
{
    Json items = Json::array();
    for (const char *code : {"A1", "A2", "A3", "A4", "A5"})
        items.push_back(Json{{"id", std::string("id-") + code}, {"code", code}, {"name", code}, {"unit", "gói"}});
    return items;
}

QString kvImportFailure(const std::function<void()> &call)
{
    try {
        call();
    } catch (const KvImportException &e) {
        return e.message;
    } catch (const SpreadsheetFileError &e) {
        return QStringLiteral("file: ") + e.message();
    }
    return QStringLiteral("<no failure>");
}

} // namespace

class TestKvImportFiles : public QObject
{
    Q_OBJECT
    QHash<QString, QByteArray> m_office;
    QHash<QString, QByteArray> m_openpyxl;

    // The file of `kind` as `producer` wrote it; skips the case when that program is absent.
    KvSpreadsheetData read(const QString &kind)
    {
        QFETCH(QString, producer);
        if (producer == u"LibreOffice" && m_office.isEmpty())
            return {};
        const QByteArray bytes = producer == u"openpyxl" ? m_openpyxl.value(kind) : m_office.value(kind);
        return kvSpreadsheetDataFromBytes(bytes, kind + QStringLiteral(".xlsx"));
    }

    void producers()
    {
        QTest::addColumn<QString>("producer");
        QTest::newRow("openpyxl") << QStringLiteral("openpyxl");
        QTest::newRow("LibreOffice") << QStringLiteral("LibreOffice");
    }

    bool skipWithoutOffice()
    {
        QFETCH(QString, producer);
        return producer == u"LibreOffice" && m_office.isEmpty();
    }

private slots:
    void initTestCase()
    {
        for (const QString &kind : kKvImportKinds)
            m_openpyxl.insert(kind, spreadsheetFixture(kind));
        m_office = libreOfficeCopies(kKvImportKinds);
    }

    void transferLines_data() { producers(); }
    void transferLines()
    {
        if (skipWithoutOffice())
            QSKIP("LibreOffice is not installed (scripts/setup-deps installs libreoffice-calc-nogui)");
        const KvSpreadsheetData data = read(QStringLiteral("shop-transfer"));
        // The stray cell at column XFD widens nothing.
        QCOMPARE(data.headers, (QStringList{"Mã hàng", "Số lượng", "Lô", "Hạn sử dụng"}));
        QCOMPARE(data.sheetRows, (QList<int>{2, 3, 5, 6, 7}));
        QCOMPARE(data.blankRows, 1);
        const QList<WhDocImportRow> rows = whDocReadImport(data, kvImportItems());
        QCOMPARE(rows.size(), 5);
        // Stored numbers as they are (1.234 is not a thousand), typed texts by the Vietnamese rules.
        const QList<double> qty{1.234, 2.125, 1000, 12.5, 3};
        const QList<qsizetype> item{0, 1, 2, 3, 4};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].item, item[i]);
            QCOMPARE(rows[i].qty.toDouble(), qty[i]);
        }
        QVERIFY(rows[4].qty.isWhole());
        QCOMPARE(rows[0].lot, QStringLiteral("L1"));
        QCOMPARE(rows[0].exp, QStringLiteral("15/10/2027"));
    }

    void transferBadRows_data() { producers(); }
    void transferBadRows()
    {
        if (skipWithoutOffice())
            QSKIP("LibreOffice is not installed (scripts/setup-deps installs libreoffice-calc-nogui)");
        const KvSpreadsheetData data = read(QStringLiteral("shop-transfer-bad"));
        // Every bad row named by the row the sheet shows, the blank row 3 counted.
        QCOMPARE(kvImportFailure([&] { whDocReadImport(data, kvImportItems()); }),
                 QStringLiteral("3 dòng lỗi, chưa nạp dòng nào: Dòng 4, cột 2 (Số lượng), giá trị \"12 gói\": cần một số lớn "
                                "hơn 0. Dòng 5, cột 1 (Mã hàng): không thấy mã \"A9\". Dòng 6, cột 2 (Số lượng), giá trị \"0\": "
                                "cần một số lớn hơn 0."));
    }

    void stocktakeCounts_data() { producers(); }
    void stocktakeCounts()
    {
        if (skipWithoutOffice())
            QSKIP("LibreOffice is not installed (scripts/setup-deps installs libreoffice-calc-nogui)");
        const KvSpreadsheetData data = read(QStringLiteral("shop-stocktake"));
        QCOMPARE(data.headers.size(), 5);
        // Counts as texts that read back as the same number ("2.1250" is 2.125, never 21250); an
        // empty count stays empty and a counted 0 stays 0.
        const QList<QStringList> rows = whStocktakeFileRows(data);
        QCOMPARE(rows, (QList<QStringList>{{"A1", "1.5", "", "", "", "", "", ""},
                                           {"A2", "", "L1", "15/10/2027", "2.1250", "", "", ""},
                                           {"A3", "1000", "", "", "", "", "", ""},
                                           {"A4", "0", "", "", "", "", "", ""}}));
        // And so the lines the form gets.
        const WhStocktakeImport lines = whStocktakeApplyRows(rows, kvImportItems());
        QCOMPARE(lines.lines.size(), 4);
        QCOMPARE(lines.lines[1].qty->toDouble(), 2.125);
        QCOMPARE(lines.lines[2].qty->toDouble(), 1000.0);
    }

    void stocktakeBadCounts_data() { producers(); }
    void stocktakeBadCounts()
    {
        if (skipWithoutOffice())
            QSKIP("LibreOffice is not installed (scripts/setup-deps installs libreoffice-calc-nogui)");
        const KvSpreadsheetData data = read(QStringLiteral("shop-stocktake-bad"));
        // A batch count "12 gói" is an error, never a 0 that balancing would set the stock to.
        QCOMPARE(kvImportFailure([&] { whStocktakeFileRows(data); }),
                 QStringLiteral("2 dòng lỗi, chưa nạp dòng nào: Dòng 3, cột 5 (Số lượng 1), giá trị \"12 gói\": không phải số "
                                "hợp lệ. Dòng 5, cột 2 (Số lượng thực tế), giá trị \"mười\": không phải số hợp lệ."));
    }

    void purchaseRows_data() { producers(); }
    void purchaseRows()
    {
        if (skipWithoutOffice())
            QSKIP("LibreOffice is not installed (scripts/setup-deps installs libreoffice-calc-nogui)");
        const KvSpreadsheetData data = read(QStringLiteral("shop-purchase"));
        QCOMPARE(data.headers.size(), 5);
        const Json items = kvImportItems();
        const std::vector<PurchaseImportRow> rows = purchaseReadImportRows(data, items);
        QCOMPARE(int(rows.size()), 2);
        QCOMPARE(rows[0].qty.toDouble(), 1.234);
        QCOMPARE(rows[1].qty.toDouble(), 2000.0);
        QCOMPARE(kvs(at(rows[0].row, "cost")), QStringLiteral("15000.5"));
        QCOMPARE(kvs(at(rows[1].row, "cost")), QStringLiteral("12500"));
        QCOMPARE(kvs(at(rows[0].row, "price")), QStringLiteral("30000"));
        // A stored 1.234 as a text that reads back as 1.234.
        QCOMPARE(kvs(at(rows[1].row, "price")), QStringLiteral("1.2340"));
    }

    void purchaseBadRows_data() { producers(); }
    void purchaseBadRows()
    {
        if (skipWithoutOffice())
            QSKIP("LibreOffice is not installed (scripts/setup-deps installs libreoffice-calc-nogui)");
        const KvSpreadsheetData data = read(QStringLiteral("shop-purchase-bad"));
        // Every bad row named once by the row the sheet shows, the blank row 3 counted; codes of no
        // item (X9, X8) are not errors, and a cost of 0 or a price "0" are allowed.
        QCOMPARE(kvImportFailure([&] { purchaseReadImportRows(data, kvImportItems()); }),
                 QStringLiteral("3 dòng lỗi, chưa nạp dòng nào: Dòng 2, cột 3 (Số lượng), giá trị \"2 hộp\": cần một số lớn "
                                "hơn 0. Dòng 5, cột 3 (Số lượng), giá trị \"0\": cần một số lớn hơn 0. Dòng 6, cột 4 (Đơn "
                                "giá nhập), giá trị \"mười\": cần một số không âm. Dòng 6, cột 5 (Giá bán), giá trị \"-5\": "
                                "cần một số không âm."));
    }

    // A CSV within the workbook's bounds: its size before it is read, its rows while it is split;
    // rows named by their record number, blank records counted; cells past the last header dropped.
    void csvBounds()
    {
        const KvSpreadsheetData data = kvSpreadsheetDataFromBytes(
            "M\xc3\xa3 h\xc3\xa0ng,S\xe1\xbb\x91 l\xc6\xb0\xe1\xbb\xa3ng,,\n\n A1 ,\"1.000\",x,y\n,,\nA2,\"1,5\"\n", "a.csv");
        QCOMPARE(data.headers, (QStringList{"Mã hàng", "Số lượng"}));
        QCOMPARE(data.rows, (QList<QStringList>{{"A1", "1.000"}, {"A2", "1,5"}}));
        QCOMPARE(data.sheetRows, (QList<int>{3, 5}));
        QCOMPARE(data.blankRows, 2);
        const QList<WhDocImportRow> rows = whDocReadImport(data, kvImportItems());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].qty.toDouble(), 1000.0);
        QCOMPARE(rows[1].qty.toDouble(), 1.5);

        const QString tooLarge = QStringLiteral("file: Bảng tính quá lớn, không đọc được.");
        KvCsvLimits limits;
        limits.maxRows = 3;
        QList<int> records;
        QCOMPARE(kvSplitDelimited("a\nb\n\nc\n", &records, limits).size(), 3);
        QCOMPARE(records, (QList<int>{1, 2, 4}));
        QCOMPARE(kvImportFailure([&] { kvSplitDelimited("a\nb\nc\nd\n", nullptr, limits); }), tooLarge);
        limits = {};
        limits.maxGridCells = 6;
        QCOMPARE(kvImportFailure([&] { kvSplitDelimited("a,b,c\nd,e,f,g\n", nullptr, limits); }), tooLarge);
        // The defaults: a file larger than a workbook's sheet may be is refused before it is split.
        QByteArray big(KvCsvLimits{}.maxBytes + 1, 'a');
        QCOMPARE(kvImportFailure([&] { kvSpreadsheetDataFromBytes(big, "big.csv"); }), tooLarge);
        QByteArray many = "a\n";
        many.append(QByteArray("1\n").repeated(KvCsvLimits{}.maxRows));
        QCOMPARE(kvImportFailure([&] { kvSpreadsheetDataFromBytes(many, "many.csv"); }), tooLarge);
    }
};

QTEST_MAIN(TestKvImportFiles)
#include "tst_kv_import_files.moc"
