// The spreadsheet kit: CSV splitting and decoding, the header normal form and its checks with their
// exact messages, number cells, workbooks made by another program (openpyxl, Python's zipfile) read
// into the texts a form imports, the repair of old number-format identifiers, refusals of hostile
// files, and the templates and export read back by that other program.
#include "kv_excel.h"
#include "utils/xlsx_writer.h"
#include "utils/zip_archive.h"
#include "platform/machine_interfaces.h"

#include "support/run_task.h"
#include "utils/json.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

using Rows = QList<QStringList>;

// The other program: tests/support/spreadsheet_fixtures.py under Debian's python3 with openpyxl.
QString kvExcelPython()
{
    // The fixed path prefers the system's interpreter to whichever python3 comes first on PATH,
    // for example one without openpyxl. The bare name is the fallback where that path does not
    // exist.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// Runs the fixture script to its end and returns its standard output. A failure ends the whole
// test program through qFatal, so callers can use the bytes without checking for an error.
QByteArray kvExcelRunFixtures(const QStringList &args)
{
    // The source directory comes from the environment of the test run. Unset, it reads as an empty
    // text and the script is looked for under /tests.
    const QString script = qEnvironmentVariable("TILLORA_SOURCE_DIR") + QStringLiteral("/tests/support/spreadsheet_fixtures.py");
    QProcess p;
    p.start(kvExcelPython(), QStringList{script} + args);
    // waitForFinished is false when the two minutes run out and also when the program could not be
    // started; the exit code catches a script that ran but failed.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("spreadsheet_fixtures.py %s failed (python3-openpyxl from scripts/setup-deps?): %s",
               qPrintable(args.join(u' ')), p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

// Has the script write one workbook of the named kind and returns its bytes. The temporary
// directory goes away on return, so tests work in memory and can alter their copy freely.
QByteArray kvExcelFixture(const QString &kind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kind + QStringLiteral(".xlsx"));
    kvExcelRunFixtures({kind, path});
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s not written", qPrintable(kind));
    return f.readAll();
}

// Turns the outcome of a call into one text that a table can hold. The prefix tells the two
// exception types apart: an unreadable file gives "file: " and its message, an import error the
// bare message. Other exception types are not caught here.
QString kvExcelFailure(const std::function<void()> &call)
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

// The open-file dialog, answered with a path (none: cancelled); remembers the patterns it offered.
class KvExcelOpenDialog : public FileDialogs
{
public:
    // A pick does not use this up: the same answer is given again until the test changes it.
    std::optional<QString> next;
    QStringList patterns;
    QCoro::Task<std::optional<QString>> pickOne(QString, QList<FileFilter> filters) override
    {
        // An empty list of filters clears what an earlier pick left, so an old value cannot
        // satisfy a later comparison. Only the first filter is looked at.
        patterns = filters.isEmpty() ? QStringList{} : filters.first().patterns;
        const std::optional<QString> answer = next;
        // With nothing to await, this co_return alone makes the function a coroutine and lets it
        // return the task that the interface asks for.
        co_return answer;
    }
};

// Headers without rows are enough for the checks and for the lookups that take the row as an
// argument. Nothing is parsed, so a header keeps its blanks and odd forms exactly as the test
// typed them.
KvSpreadsheetData kvExcelData(const QStringList &headers)
{
    KvSpreadsheetData d;
    d.headers = headers;
    return d;
}

} // namespace

// Follows spreadsheet data from bytes to cells and back. The first tests take single steps on
// literals: splitting, header forms, lookups, number cells. The middle ones send whole files
// through the reader, either workbooks from the Python script or one of those with parts replaced
// in memory. The last ones pick files and write workbooks. Most refusals pass through
// kvExcelFailure, so the exact message and the kind of exception are both part of what is checked.
class TestKvExcel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitsDelimitedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rows>("rows");
        // Two semicolons outnumber one comma in the first line, so b,c stays one field and 2,5
        // keeps its decimal comma.
        QTest::newRow("two semicolons beat one comma")
            << "a;b,c;d\n1;2,5;3" << Rows{{"a", "b,c", "d"}, {"1", "2,5", "3"}};
        // On a tie a;b stays whole, so a semicolon file needs strictly more semicolons than commas
        // in that line.
        QTest::newRow("as many commas as semicolons: comma") << "a;b,c\n1;2,3" << Rows{{"a;b", "c"}, {"1;2", "3"}};
        // One tab stands against two semicolons here, so its presence decides and not the count.
        QTest::newRow("a tab wins") << "a\tb;c;d\n1\t2" << Rows{{"a", "b;c;d"}, {"1", "2"}};
        // The deciding line has two semicolons and one comma and comes after an empty line and one
        // of spaces. The comma then stays as text in the last field.
        QTest::newRow("delimiter from the first non-blank line")
            << "\n  \r\nx;y;z,\n1;2;3" << Rows{{"x", "y", "z,"}, {"1", "2", "3"}};
        // Inside quotes the CR LF stays as it is, unlike a line end between rows, and two quotes
        // in a row give one.
        QTest::newRow("quoted delimiter, line break and doubled quote")
            << "a,b\n\"1,5\",\"dòng 1\r\ndòng 2 \"\"x\"\"\"" << Rows{{"a", "b"}, {"1,5", "dòng 1\r\ndòng 2 \"x\""}};
        // Both quotes vanish and the comma between them is text: ab, then c,d, then e join into
        // abc,de.
        QTest::newRow("a lone quote mid-field starts quoting") << "a,b\nab\"c,d\"e,f" << Rows{{"a", "b"}, {"abc,de", "f"}};
        QTest::newRow("blank and delimiter-only lines skipped, also before the header")
            << ",,\n\nMã,SL\n , \n1,2\n" << Rows{{"Mã", "SL"}, {"1", "2"}};
        QTest::newRow("CR LF as LF") << "a,b\r\n1,2\r\n" << Rows{{"a", "b"}, {"1", "2"}};
        QTest::newRow("lone CR ends a row") << "a,b\r1,2" << Rows{{"a", "b"}, {"1", "2"}};
        QTest::newRow("nothing") << "" << Rows{};
    }
    void splitsDelimitedText()
    {
        QFETCH(QString, text);
        QFETCH(Rows, rows);
        QCOMPARE(kvSplitDelimited(text), rows);
    }

    // Takes the CSV path as a whole: the extension picks the reading, the bytes are decoded
    // strictly, then split, and the first row left becomes the headers. Fields stay texts, so
    // 00060 keeps its zeros and 2,5 its comma; turning them into numbers is left to numberCell.
    void readsCsvFiles()
    {
        // A byte-order mark never reaches the first header; fields are trimmed; the name's case does not matter.
        const KvSpreadsheetData d = kvSpreadsheetDataFromBytes("\xEF\xBB\xBFM\xC3\xA3 ; SL \n 00060 ;2,5\n", "DATA.CSV");
        QCOMPARE(d.headers, (QStringList{"Mã", "SL"}));
        QCOMPARE(d.rows, (Rows{{"00060", "2,5"}}));
        QCOMPARE(d.fileName, QStringLiteral("DATA.CSV"));

        // Lines that are blank or hold only delimiters are skipped, which leaves no row to serve
        // as the header. That is reported instead of giving back empty data.
        QCOMPARE(kvExcelFailure([] { kvSpreadsheetDataFromBytes("\n ; \n", "a.csv"); }),
                 QStringLiteral("File CSV không có dữ liệu."));
        // The quote before b swallows the line break and the second line up to the end of the
        // text. Without the refusal, two rows would quietly become one.
        QCOMPARE(kvExcelFailure([] { kvSpreadsheetDataFromBytes("a,\"b\n1,2", "a.csv"); }),
                 QStringLiteral("CSV có dấu nháy kép chưa đóng."));
        // The byte E3 is a whole letter in Latin-1, but in UTF-8 it opens a three-byte sequence
        // that a comma cannot continue. Refusing it keeps replacement characters out of imported
        // names.
        QCOMPARE(kvExcelFailure([] { kvSpreadsheetDataFromBytes("M\xE3,SL\n1,2", "latin1.csv"); }),
                 QStringLiteral("File CSV không phải văn bản UTF-8 hợp lệ."));
        // Only the last extension counts: this is a workbook, and these bytes are not one.
        QVERIFY(kvExcelFailure([] { kvSpreadsheetDataFromBytes("a,b\n1,2", "data.csv.xlsx"); }).startsWith("file: "));
    }

    // The expected forms fit a trim that comes before punctuation becomes a blank: outer spaces
    // go, but the blank left by a closing bracket or a colon stays at the end. Blanks and
    // punctuation in a run, as in " (%)" after VAT, leave a single blank.
    void normalisesHeaders_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("normal");
        QTest::newRow("bracket leaves a trailing blank") << "Số lượng (thực tế)" << "số lượng thực tế ";
        QTest::newRow("blanks collapse and trim") << "  Mã  vạch " << "mã vạch";
        QTest::newRow("percent") << "VAT (%)" << "vat ";
        QTest::newRow("capitals with accents") << "ĐVT" << "đvt";
        QTest::newRow("colon") << "Số lượng:" << "số lượng ";
        // One blank is not the same as an empty text. The duplicate check passes over empty
        // headers, while # and - share this form and clash.
        QTest::newRow("punctuation only") << "#" << " ";
        QTest::newRow("blanks only") << "   " << "";
        // No Unicode normalisation: a decomposed "ô" stays two characters and never equals "ô".
        QTest::newRow("combining accent kept as typed") << QString::fromUtf8("So\xCC\x82") << QString::fromUtf8("so\xCC\x82");
    }
    void normalisesHeaders()
    {
        QFETCH(QString, header);
        QFETCH(QString, normal);
        QCOMPARE(kvNormalizeHeader(header), normal);
    }

    // The check column picks the method: "validate" looks for two headers of one normal form,
    // "require" for a single column under a list of accepted names, "any" for a match in at least
    // one of several lists. An empty message means that the call must pass.
    void checksHeaders_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("message");
        const QStringList qty{"Số lượng", "Quantity"};
        // The message quotes the later header as it was typed, with its capitals and trailing
        // blank, and counts columns from 1.
        QTest::newRow("duplicate in other case with a trailing blank")
            << QStringList{"Mã vạch", "Tên", "MÃ VẠCH "} << "validate" << "Trùng tiêu đề cột \"MÃ VẠCH \" tại cột 1 và 3.";
        QTest::newRow("punctuation-only headers are one blank each")
            << QStringList{"#", "Tên", "-"} << "validate" << "Trùng tiêu đề cột \"-\" tại cột 1 và 3.";
        QTest::newRow("empty headers never duplicate") << QStringList{"", "Tên", "  ", ""} << "validate" << "";
        // The colon leaves a blank at the end of the normal form, so this header does not equal
        // the accepted name and the column counts as missing.
        QTest::newRow("missing required column")
            << QStringList{"Mã", "Số lượng:"} << "require" << "Thiếu cột bắt buộc \"Số lượng\" (chấp nhận: Số lượng, Quantity).";
        // Both accepted names are present. Choosing one could import the wrong quantities, so the
        // message lists each match with its column.
        QTest::newRow("ambiguous required column")
            << QStringList{"a", "b", "c", "d", "e", "f", "Số lượng", "h", "Quantity"} << "require"
            << "Nhiều cột cùng ánh xạ vào \"Số lượng\": Số lượng [cột 7], Quantity [cột 9].";
        QTest::newRow("one required column") << QStringList{"Mã", " QUANTITY "} << "require" << "";
        QTest::newRow("no identifier")
            << QStringList{"Tên", "SL"} << "any" << "Thiếu định danh \"Mã hàng\"; cần ít nhất một cột nhận diện được hỗ trợ.";
        // Both headers match the second list, so an identifier is present and the call is still
        // refused: two matches in one list are ambiguous. A list without a match does no harm as
        // long as another has one.
        QTest::newRow("ambiguous identifier before missing check")
            << QStringList{"Mã vạch", "Barcode"} << "any" << "Nhiều cột cùng ánh xạ vào \"Mã hàng\": Mã vạch [cột 1], Barcode [cột 2].";
        QTest::newRow("one identifier list matching is enough") << QStringList{"Barcode", "SL"} << "any" << "";
    }
    void checksHeaders()
    {
        QFETCH(QStringList, headers);
        QFETCH(QString, check);
        QFETCH(QString, message);
        const KvSpreadsheetData d = kvExcelData(headers);
        const QString got = kvExcelFailure([&] {
            if (check == u"validate")
                d.validateHeaders();
            else if (check == u"require")
                d.requireColumn({"Số lượng", "Quantity"}, "Số lượng");
            else
                d.requireAny({{"Mã sản phẩm", "Mã hàng", "Product code"}, {"Mã vạch", "Barcode"}}, "Mã hàng");
        });
        QCOMPARE(got, message.isEmpty() ? QStringLiteral("<no failure>") : message);
    }

    // Names and headers are compared by their normal forms, so capitals do not matter. The indexes
    // returned count from 0, unlike the columns in the messages, which count from 1.
    void looksUpCells()
    {
        const KvSpreadsheetData d = kvExcelData({"Mã", "Tên", "MÃ:"});
        QCOMPARE(d.column({"MÃ"}), 0);
        QCOMPARE(d.column({"Giá", "mã:"}), 2); // "MÃ:" is "mã " with its blank, not "mã"
        QCOMPARE(d.columns({"Mã", "mã:"}), (QList<int>{0, 2}));
        QCOMPARE(d.cell({" A1 ", "x"}, {"Mã"}), QStringLiteral("A1"));
        QCOMPARE(d.cell({"A1"}, {"Tên"}), QString()); // short row
        // An absent column reads like an empty cell, so this method alone cannot tell whether the
        // column exists; requireColumn is the one that reports it.
        QCOMPARE(d.cell({"A1"}, {"Giá"}), QString());
    }

    void readsNumberCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("required");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("decimal comma") << "12,5" << true << 12.5 << "";
        QTest::newRow("thousands dot") << "1.234" << true << 1234.0 << "";
        QTest::newRow("letters") << "abc" << true << 0.0 << "Dòng 4, cột 2 (Số lượng), giá trị \"abc\": không phải số hợp lệ.";
        QTest::newRow("empty, required") << "" << true << 0.0 << "Dòng 4, cột 2 (Số lượng), giá trị \"\": không phải số hợp lệ.";
        // A cell of blanks counts as empty and gives 0 when the value is optional. Optional does
        // not mean unchecked: letters are refused all the same, as the next case shows.
        QTest::newRow("empty, not required") << " " << false << 0.0 << "";
        QTest::newRow("letters, not required") << "mười" << false << 0.0
                                               << "Dòng 4, cột 2 (Số lượng), giá trị \"mười\": không phải số hợp lệ.";
    }
    void readsNumberCells()
    {
        QFETCH(QString, text);
        QFETCH(bool, required);
        QFETCH(double, value);
        QFETCH(QString, message);
        const KvSpreadsheetData d = kvExcelData({"Mã", "Số lượng"});
        // No case expects -1, so a zero in the comparison must have come from numberCell.
        double got = -1;
        // The row is passed as 2, counted from 0 below the header, and the messages name row 4:
        // one more for the header and one more for counting from 1.
        const QString failure = kvExcelFailure([&] { got = d.numberCell({"A1", text}, 2, {"Số lượng"}, "Số lượng", required).toDouble(); });
        QCOMPARE(failure, message.isEmpty() ? QStringLiteral("<no failure>") : message);
        if (message.isEmpty())
            QCOMPARE(got, value);
        // A short row reads as an empty cell.
        QCOMPARE(kvExcelFailure([&] { d.numberCell({"A1"}, 0, {"Số lượng"}, "Số lượng", false); }), QStringLiteral("<no failure>"));
    }

    // The input comes from a different writer, so the reader is not tested only against our own
    // idea of the format. A row with a single value still comes back with all eight fields, as the
    // x row shows.
    void readsWorkbooksOfAnotherProgram()
    {
        const KvSpreadsheetData d = kvSpreadsheetDataFromBytes(kvExcelFixture("main"), "kiemkho.xlsx");
        QCOMPARE(d.headers, (QStringList{"Mã sản phẩm", "Mã vạch", "Tên", "Ngày", "Số lượng", "Công thức", "Giá", "Ghi chú"}));
        // Leading zeros of a "00000" format, a 13-digit barcode whole, dates as dd/MM/yyyy (time dropped),
        // a real, formulas as the rules say (not evaluated), shared strings, a boolean; blank rows left
        // out; the second sheet never read.
        QCOMPARE(d.rows, (Rows{{"00483", "8930000000060", "Hạt điều", "15/10/2027", "2.5", "Hộp", "15000", "có khoảng trắng"},
                               {"00060", "8930000000060", "Ố", "15/10/2027", "12", "=E2*2", "42", "TRUE"},
                               {"x", "", "", "", "", "", "", ""}}));

        // The header row is the sheet's first row even when it is blank.
        const KvSpreadsheetData blank = kvSpreadsheetDataFromBytes(kvExcelFixture("blank-first"), "b.xlsx");
        // Only blank rows below the first are dropped. The names Mã and SL therefore arrive as a
        // data row here, and the two headers are empty.
        QCOMPARE(blank.headers, (QStringList{"", ""}));
        QCOMPARE(blank.rows, (Rows{{"Mã", "SL"}, {"A1", "2"}}));
    }

    // A number shown by its format: dates whatever their pattern or locale tag, times, and the
    // formats that only look like dates ("Standard" holds a "d", a quoted " ngày" too) read as numbers.
    void readsNumbersByTheirFormat()
    {
        // Each row pairs a format with a number shown through it. 46675 is the day number of
        // 15/10/2027 in the usual 1900 count, so the formats that are not dates give it back as it
        // is. Half a day shows as 12:00.
        const KvSpreadsheetData d = kvSpreadsheetDataFromBytes(kvExcelFixture("formats"), "f.xlsx");
        QCOMPARE(d.rows, (Rows{{"dd/mm/yyyy", "15/10/2027"},
                               {"[$-42A]d\" tháng \"m\" năm \"yyyy", "15/10/2027"},
                               {"yyyy-mm-dd hh:mm", "15/10/2027"},
                               {"Standard", "46675"},
                               {"0\" ngày\"", "46675"},
                               {"h:mm", "12:00"},
                               {"mm:ss", "00:15"},
                               {"@", "5"},
                               {"00000", "00483"},
                               {"0.00", "2.5"},
                               {"General", "8930000000060"}}));
    }

    // A formula filled down reads in every cell as that cell's formula, not as its last result.
    void readsSharedFormulasAsEachCellsOwn()
    {
        // A relative reference moves with its row and a part marked with $ stays: A2 becomes A3 in
        // row 3, $C$1 does not change, and A$2:A2 grows to A$2:A3. The A1 inside quotes is text
        // and must not move.
        const KvSpreadsheetData d = kvSpreadsheetDataFromBytes(kvExcelFixture("shared-formula"), "f.xlsx");
        QCOMPARE(d.rows, (Rows{{"2", "=A2*$C$1+SUM(A$2:A2)&\"A1\""},
                               {"3", "=A3*$C$1+SUM(A$2:A3)&\"A1\""},
                               {"4", "=A4*$C$1+SUM(A$2:A4)&\"A1\""}}));
    }

    // The workbook defines formats of its own under 5 and 7, although numbers below 164 are by
    // convention kept for built-in formats. Those definitions carry the padding that gives 00483
    // and 007. The test goes through the reader first and then through the repair by itself.
    void readsInlineStringsAndOldFormatIdentifiers()
    {
        const QByteArray original = kvExcelFixture("inline-legacy");
        const KvSpreadsheetData d = kvSpreadsheetDataFromBytes(original, "cu.xlsx");
        QCOMPARE(d.headers, (QStringList{"Mã", "Số lượng"}));
        QCOMPARE(d.rows, (Rows{{"00483", "007"}}));

        // The repair moves the workbook's own 5 and 7 past every used identifier (0, 5, 7, 14, 164),
        // definitions and references alike, and keeps the other parts byte for byte.
        const QByteArray repaired = kvRepairLegacyNumberFormats(original);
        const ZipArchive before = ZipArchive::fromBytes(original);
        const ZipArchive after = ZipArchive::fromBytes(repaired);
        const QString styles = QString::fromUtf8(*after.entry("xl/styles.xml"));
        QVERIFY2(styles.contains(R"(<numFmt numFmtId="165" formatCode="00000"/>)"), qPrintable(styles));
        QVERIFY(styles.contains(R"(<numFmt numFmtId="166" formatCode="000"/>)"));
        QVERIFY(!styles.contains(R"(numFmtId="5")") && !styles.contains(R"(numFmtId="7")"));
        // Two mentions are the definition and one reference to it. A reference left on the old
        // number would no longer lead to the padded format.
        QCOMPARE(styles.count(R"(numFmtId="165")"), 2);
        // 164 is already taken in this file and must keep its one mention, which is why the new
        // numbers start at 165.
        QCOMPARE(styles.count(R"(numFmtId="164")"), 1);
        QCOMPARE(after.entries().size(), before.entries().size());
        // Contents are compared entry by entry; the styles part is left out because it is the one
        // the repair rewrites.
        for (const auto &e : before.entries())
            if (e.name != u"xl/styles.xml")
                QCOMPARE(*after.entry(e.name), e.data);
        // Reading the repaired bytes gives the same rows, so moving the identifiers does not
        // change what a cell shows.
        const KvSpreadsheetData again = kvSpreadsheetDataFromBytes(repaired, "cu.xlsx");
        QCOMPARE(again.rows, d.rows);

        // Nothing to repair: the same bytes. A damaged archive: refused, not repaired.
        const QByteArray modern = kvExcelFixture("blank-first");
        QCOMPARE(kvRepairLegacyNumberFormats(modern), modern);
        QByteArray damaged = original;
        // The name is 24 bytes long, so an offset of 40 from its first occurrence lands 16 bytes
        // past its end.
        const qsizetype at = damaged.indexOf("xl/worksheets/sheet1.xml") + 40; // inside the compressed data
        // XOR with a non-zero value changes the byte whatever it was, so the archive is sure to
        // differ from the original.
        damaged[at] = char(damaged[at] ^ 0x5a);
        QVERIFY(kvExcelFailure([&] { kvRepairLegacyNumberFormats(damaged); }).startsWith("file: "));
    }

    // These are small files that could cost far too much to open: one unpacks to a great size, one
    // nests elements very deep, one declares entities that expand. Each must end in its own
    // message, so a user learns which limit was met.
    void refusesHostileFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("ZIP bomb") << "bomb" << "file: File quá lớn khi giải nén, không đọc được.";
        QTest::newRow("deeply nested XML") << "deep" << "file: File có cấu trúc XML lồng quá sâu, không đọc được.";
        QTest::newRow("entity expansion") << "entities" << "file: File chứa khai báo XML không được hỗ trợ.";
    }
    void refusesHostileFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QByteArray bytes = kvExcelFixture(kind);
        QCOMPARE(kvExcelFailure([&] { kvSpreadsheetDataFromBytes(bytes, "x.xlsx"); }), message);
    }

    // A sheet as the programs that write them do: prefixed names, quotes of either kind, blanks in a
    // tag, references, empty elements, a byte order mark; and what only the guarded reading takes (a
    // comment, CDATA, Windows line ends, a declared Latin-1), read to the same texts. What is not
    // well-formed XML is refused either way.
    void readsTheSheetsOfEveryWriter_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("read"); // cells "|", rows "/", or the refusal
        const QByteArray ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
        // Puts the given cells into row 2 of a complete sheet whose first row holds Mã and SL, so
        // each case shows only what differs. The arguments are meant for A2 and B2, but other
        // markup can be passed, such as an extra cell or a comment.
        const auto sheet = [&](const QByteArray &a2, const QByteArray &b2) -> QByteArray {
            return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + ns
                   + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>M\xc3\xa3</t></is></c>"
                     "<c r=\"B1\" t=\"inlineStr\"><is><t>SL</t></is></c></row>\n<row r=\"2\">"
                   + a2 + b2 + "</row></sheetData></worksheet>";
        };
        const QByteArray x = "<c r=\"A2\" t=\"inlineStr\"><is><t>X</t></is></c>";
        const QByteArray two = "<c r=\"B2\"><v>2</v></c>";
        // The malformed cases share this one message; it does not say which rule of XML was
        // broken.
        const QString bad = QStringLiteral("file: File không phải bảng tính XLSX hợp lệ.");
        QTest::newRow("plain") << sheet(x, two) << "Mã|SL/X|2";
        // The prefix x is bound to the namespace that the plain case uses as its default, so a
        // reader that looks for a literal "row" or "c" would find nothing. The y:h attribute
        // belongs to another namespace and must not disturb the row.
        QTest::newRow("prefixed names, single quotes, blanks in tags")
            << QByteArray("<x:worksheet xmlns:x='" + ns + "' xmlns:y=\"urn:y\"><x:sheetData><x:row r='1' y:h = \"1\" >"
                   "<x:c r='A1' t='inlineStr'><x:is><x:t xml:space='preserve'>M\xc3\xa3</x:t></x:is></x:c>"
                   "<x:c r='B1' t='inlineStr'><x:is><x:t>SL</x:t></x:is></x:c></x:row><x:row r='2'>"
                   "<x:c r='A2' t='inlineStr'><x:is><x:t>X</x:t></x:is></x:c><x:c r='B2'><x:v>2</x:v></x:c>"
                   "</x:row></x:sheetData></x:worksheet>")
            << "Mã|SL/X|2";
        // Covers decimal, hexadecimal and named references: 227 gives ã and hexadecimal 1EA1 gives
        // ạ. 128512 lies above U+FFFF, so it takes two UTF-16 units in a QString.
        QTest::newRow("references")
            << sheet("<c r=\"A2\" t=\"inlineStr\"><is><t>M&#227; &amp; &lt;&#x1EA1;&gt; &quot;&apos;&#128512;</t></is></c>", two)
            << "Mã|SL/Mã & <ạ> \"'😀|2";
        // (cells past the last header belong to no column)
        QTest::newRow("empty elements") << sheet(QByteArray(x + "<c r=\"C2\" s=\"0\"/><c r=\"D2\" t=\"inlineStr\"><is><t/></is></c>"), two)
                                        << "Mã|SL/X|2";
        QTest::newRow("a byte order mark") << QByteArray("\xef\xbb\xbf" + sheet(x, two)) << "Mã|SL/X|2";
        QTest::newRow("a comment") << sheet(QByteArray("<!-- by hand -->" + x), two) << "Mã|SL/X|2";
        // Inside CDATA the ampersand and the angle brackets are plain characters, so they must
        // arrive without being taken for a reference or a tag.
        QTest::newRow("CDATA") << sheet("<c r=\"A2\" t=\"inlineStr\"><is><t><![CDATA[X & <Y>]]></t></is></c>", two)
                               << "Mã|SL/X & <Y>|2";
        // XML reads a CR LF pair as a single LF, so the cell loses its CR. A quoted CSV field
        // keeps the pair instead.
        QTest::newRow("Windows line ends") << sheet("<c r=\"A2\" t=\"inlineStr\"><is><t>a\r\nb</t></is></c>", two)
                                           << "Mã|SL/a\nb|2";
        // The declaration and the bytes change together: ã is C3 A3 in UTF-8 and the single byte
        // E3 in Latin-1. With only one of the two replaced, the sheet would contradict its own
        // declaration.
        const QByteArray latin1 = sheet(x, two).replace("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"").replace("M\xc3\xa3", "M\xe3");
        QTest::newRow("Latin-1 declared") << latin1 << "Mã|SL/X|2";
        QTest::newRow("tags that do not match") << sheet("<c r=\"A2\" t=\"inlineStr\"><is><t>X</v></is></c>", two) << bad;
        QTest::newRow("an undeclared prefix") << sheet("<z:c r=\"A2\"><v>1</v></z:c>", two) << bad;
        QTest::newRow("an attribute twice") << sheet("<c r=\"A2\" r=\"A2\"><v>1</v></c>", two) << bad;
        QTest::newRow("bytes that are not UTF-8") << sheet("<c r=\"A2\" t=\"inlineStr\"><is><t>\xff</t></is></c>", two) << bad;
        // XML itself defines five named entities, and nbsp, known from HTML, is not among them.
        QTest::newRow("an unknown entity") << sheet("<c r=\"A2\" t=\"inlineStr\"><is><t>&nbsp;</t></is></c>", two) << bad;
        // The two closing tags take 24 bytes, so the cut falls inside the sheetData one. Both rows
        // are complete by then, and the refusal must come from the unfinished document, not from a
        // missing cell.
        QTest::newRow("cut short") << sheet(x, two).chopped(20) << bad;
    }
    void readsTheSheetsOfEveryWriter()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, read);
        // Made once for all cases, as each fixture costs a run of Python. Every case builds its
        // own archive from these bytes before changing it.
        static const QByteArray base = kvExcelFixture("blank-first");
        ZipArchive zip = ZipArchive::fromBytes(base);
        // Makes sure that the part to replace exists under this name; otherwise the case could put
        // its sheet where the workbook does not look.
        QVERIFY(zip.entry("xl/worksheets/sheet1.xml"));
        zip.setEntry("xl/worksheets/sheet1.xml", sheet);
        QString got;
        const QString failure = kvExcelFailure([&] {
            const KvSpreadsheetData d = kvSpreadsheetDataFromBytes(zip.toBytes(), "s.xlsx");
            QStringList rows{d.headers.join(u'|')};
            for (const QStringList &row : d.rows)
                rows << row.join(u'|');
            got = rows.join(u'/');
        });
        // The text is assigned last, so it stays empty when reading throws and the refusal is
        // compared instead. A successful read holds at least the bar between two headers and
        // cannot be taken for a failure.
        QCOMPARE(got.isEmpty() ? failure : got, read);
    }

    // Texts kept once in the workbook's shared list and named by their place in it (A1, B1, A2, B2 are
    // places 0-3): an empty text, a run of formatted pieces or a phonetic guide each still take exactly
    // one place, so the texts after them stay in their cells.
    void readsSharedStringsInTheirPlaces_data()
    {
        QTest::addColumn<QByteArray>("strings");
        QTest::addColumn<QString>("read"); // cells "|", rows "/", or the refusal
        QTest::newRow("plain") << QByteArray("<si><t>M\xc3\xa3</t></si><si><t>SL</t></si><si><t>X</t></si><si><t>2</t></si>")
                               << "Mã|SL/X|2";
        // If the empty entry were dropped, the later places would shift by one: X would show up in
        // B1 and 2 in A2.
        QTest::newRow("an empty text in the middle")
            << QByteArray("<si><t>M\xc3\xa3</t></si><si><t/></si><si><t>X</t></si><si><t>2</t></si>") << "Mã|/X|2";
        QTest::newRow("an empty text first")
            << QByteArray("<si><t></t></si><si><t>SL</t></si><si><t>X</t></si><si><t>2</t></si>") << "|SL/X|2";
        QTest::newRow("an empty entry without a text element")
            << QByteArray("<si><t>M\xc3\xa3</t></si><si/><si><t>X</t></si><si><t>2</t></si>") << "Mã|/X|2";
        // The blank after Mã belongs to the first run and is marked to be kept. The two runs join
        // into Mã SP and together still fill place 0.
        QTest::newRow("formatted runs are one text")
            << QByteArray("<si><r><rPr><b/></rPr><t xml:space=\"preserve\">M\xc3\xa3 </t></r><r><t>SP</t></r></si>"
                          "<si><t>SL</t></si><si><t>X</t></si><si><t>2</t></si>")
            << "Mã SP|SL/X|2";
        // The guide has a text element of its own, holding "ma". Collecting every text element
        // would give "Mãma" here, or an extra entry that shifts the others.
        QTest::newRow("a phonetic guide is no text of its own")
            << QByteArray("<si><t>M\xc3\xa3</t><rPh sb=\"0\" eb=\"1\"><t>ma</t></rPh></si><si><t>SL</t></si>"
                          "<si><t>X</t></si><si><t>2</t></si>")
            << "Mã|SL/X|2";
    }
    // Puts a sheet that refers to shared strings, and the list itself, into a copy of a fixture.
    // The list also needs a relationship and a content type, so the package's two index parts are
    // edited as text before the whole is read.
    void readsSharedStringsInTheirPlaces()
    {
        QFETCH(QByteArray, strings);
        QFETCH(QString, read);
        static const QByteArray base = kvExcelFixture("blank-first");
        ZipArchive zip = ZipArchive::fromBytes(base);
        const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
        QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + main
                           + "\"><sheetData>";
        for (int r = 1, i = 0; r <= 2; ++r) {
            sheet += "<row r=\"" + QByteArray::number(r) + "\">";
            // With the type s, the number in a cell is an index into the shared list and not the
            // cell's value. The counter runs on from row 1 into row 2.
            for (const char *column : {"A", "B"})
                sheet += "<c r=\"" + QByteArray(column) + QByteArray::number(r) + "\" t=\"s\"><v>" + QByteArray::number(i++)
                         + "</v></c>";
            sheet += "</row>";
        }
        sheet += "</sheetData></worksheet>";
        zip.setEntry("xl/worksheets/sheet1.xml", sheet);
        zip.setEntry("xl/sharedStrings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\""
                                                 + main + "\" count=\"4\" uniqueCount=\"4\">" + strings + "</sst>");
        // A workbook reaches its parts through relationships, not by their names in the archive.
        // The target is relative to the xl folder.
        QByteArray rels = *zip.entry("xl/_rels/workbook.xml.rels");
        rels.replace("</Relationships>", "<Relationship Id=\"rIdShared\" Type=\"http://schemas.openxmlformats.org/"
                                         "officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                                         "</Relationships>");
        zip.setEntry("xl/_rels/workbook.xml.rels", rels);
        // Here the part is named by its full path with a leading slash, unlike the entry name in
        // the archive.
        QByteArray types = *zip.entry("[Content_Types].xml");
        types.replace("</Types>", "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                                  "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>");
        zip.setEntry("[Content_Types].xml", types);
        QString got;
        const QString failure = kvExcelFailure([&] {
            const KvSpreadsheetData d = kvSpreadsheetDataFromBytes(zip.toBytes(), "s.xlsx");
            QStringList rows{d.headers.join(u'|')};
            for (const QStringList &row : d.rows)
                rows << row.join(u'|');
            got = rows.join(u'/');
        });
        QCOMPARE(got.isEmpty() ? failure : got, read);
    }

    // The other bounds of an untrusted workbook, at limits small enough to reach with a fixture.
    void boundsWhatAWorkbookMayCost_data()
    {
        QTest::addColumn<int>("maxRows");
        QTest::addColumn<qint64>("maxGridCells");
        QTest::addColumn<int>("maxEntries");
        QTest::addColumn<QString>("message");
        // The fixture has four rows with values, one more than allowed, while the other two limits
        // are far off.
        QTest::newRow("rows holding values") << 3 << qint64(1000) << 100 << "file: Bảng tính quá lớn, không đọc được.";
        // Four rows by eight columns make 32 cells, more than the 20 allowed, though the number of
        // rows alone would pass.
        QTest::newRow("rows times columns") << 100 << qint64(20) << 100 << "file: Bảng tính quá lớn, không đọc được.";
        QTest::newRow("entries of the package") << 100 << qint64(1000) << 3 << "file: File có quá nhiều phần bên trong.";
        // Four rows and 32 cells meet both limits exactly: reaching a limit is allowed, and only
        // going past it is refused.
        QTest::newRow("within all limits") << 4 << qint64(32) << 100 << "<no failure>";
    }
    void boundsWhatAWorkbookMayCost()
    {
        QFETCH(int, maxRows);
        QFETCH(qint64, maxGridCells);
        QFETCH(int, maxEntries);
        QFETCH(QString, message);
        static const QByteArray bytes = kvExcelFixture("main"); // 4 rows with values, 8 columns
        XlsxLimits limits;
        limits.maxRows = maxRows;
        limits.maxGridCells = maxGridCells;
        limits.zip.maxEntries = maxEntries;
        // The sheet is asked for inside the guarded call, so a refusal is seen whether it comes on
        // opening the package or on reading the sheet.
        QCOMPARE(kvExcelFailure([&] { XlsxWorkbook::fromBytes(bytes, limits).sheet(0); }), message);
    }

    // runTask waits for the coroutine's result, so the test reads as plain sequential code. The
    // data also carries the original bytes, and an exception thrown while reading must reach the
    // caller through the task.
    void readsOffTheUiThread()
    {
        const KvSpreadsheetData d = runTask(kvReadSpreadsheet("a;b\n1;2", "x.csv"));
        QCOMPARE(d.rows, (Rows{{"1", "2"}}));
        QCOMPARE(d.bytes, QByteArray("a;b\n1;2"));
        QVERIFY_THROWS_EXCEPTION(KvImportException, runTask(kvReadSpreadsheet("", "x.csv")));
    }

    // Picking: the chosen file is read with its name and its headers checked; a cancel gives none.
    void picksAndChecksAFile()
    {
        QTemporaryDir dir;
        // Returns the full path, which the dialog then gives as the user's choice. The file is
        // closed when f goes out of scope, so its content is on disk before the pick reads it.
        const auto write = [&dir](const QString &name, const QByteArray &bytes) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            return f.fileName();
        };
        auto dialog = std::make_shared<KvExcelOpenDialog>();
        // This replaces the dialog used through Machine, not just one for this call, so the last
        // line of the test takes it back. The test shares ownership and can go on changing the
        // answer.
        Machine::setFileDialogs(dialog);

        // The name has a blank and an extension in capitals; it must pick the CSV reading and
        // still reach fileName unchanged.
        dialog->next = write("kiem kho.CSV", "Mã;Số lượng\n00060;2\n");
        const std::optional<KvSpreadsheetData> picked = runTask(kvPickSpreadsheetData());
        QVERIFY(picked);
        QCOMPARE(picked->fileName, QStringLiteral("kiem kho.CSV"));
        QCOMPARE(picked->rows, (Rows{{"00060", "2"}}));
        QCOMPARE(dialog->patterns, (QStringList{"*.xlsx", "*.csv"}));

        // Mã and MÃ differ only in case and so share one normal form. The pick must fail as a
        // whole instead of handing over rows with an unclear column.
        dialog->next = write("trung.csv", "Mã,Tên,MÃ\n1,2,3\n");
        // Caught by hand because the message is compared too; the QFAIL covers the case where
        // nothing is thrown.
        try {
            runTask(kvPickSpreadsheetData());
            QFAIL("duplicate headers pass");
        } catch (const KvImportException &e) {
            QCOMPARE(e.message, QStringLiteral("Trùng tiêu đề cột \"MÃ\" tại cột 1 và 3."));
        }

        dialog->next = std::nullopt;
        QVERIFY(!runTask(kvPickSpreadsheetData()));
        Machine::setFileDialogs(nullptr);
    }

    void templatesHoldTheirColumns()
    {
        // Two of the four entries add a column. The one with the id "default" and the bare text
        // "x" are passed over, so 14 columns become 16.
        Json books = Json::parse(R"([{"id":"default","name":"Giá chung"},{"id":"b1","name":"Sỉ"},"x",{"id":"b2","name":"Lẻ"}])");
        const KvSheetTable purchase = kvTemplateTable(KvTemplateKind::purchaseIn, books);
        QCOMPARE(purchase.headers.size(), 16);
        // The price columns are inserted in the order given, at places 11 and 12 counted from 0,
        // and do not go to the end.
        QCOMPARE(purchase.headers.mid(11, 2), (QStringList{"Giá theo bảng giá — Sỉ", "Giá theo bảng giá — Lẻ"}));
        QCOMPARE(purchase.headers.last(), QStringLiteral("Hạn sử dụng"));
        // The sample rows must widen along with the headers, or the values after the inserted
        // columns would stand under the wrong ones.
        for (const QStringList &row : purchase.rows)
            QCOMPARE(row.size(), 16);
        QCOMPARE(kvTemplateTable(KvTemplateKind::purchaseIn).headers.size(), 14);
        QCOMPARE(kvTemplateTable(KvTemplateKind::stocktake).headers.size(), 13);
        QCOMPARE(kvTemplateTable(KvTemplateKind::issue).fileName, QStringLiteral("MauFileXuatHang.xlsx"));
    }

    // What we write, read by the other program: every cell a text, the header bold, and read by
    // our own import back to the same texts.
    void writtenWorkbooksReadBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("stocktake") << int(KvTemplateKind::stocktake);
        QTest::newRow("purchase") << int(KvTemplateKind::purchaseIn);
        QTest::newRow("issue") << int(KvTemplateKind::issue);
    }
    // Writes a template to disk and checks it twice, cell by cell as openpyxl sees it and then
    // through our own import. The second check alone would miss a mistake that our writer and
    // reader share.
    void writtenWorkbooksReadBack()
    {
        QFETCH(int, kind);
        const KvSheetTable table = kvTemplateTable(KvTemplateKind(kind), Json::parse(R"([{"id":"b1","name":"Sỉ"}])"));
        QTemporaryDir dir;
        const QString path = dir.filePath("t.xlsx");
        const std::optional<QString> written = runTask(kvExportXlsx(table.fileName, table.headers, table.rows,
                                            [path](QString, QString) -> QCoro::Task<std::optional<QString>> {
                                                co_return path.chopped(5); // without its extension
                                            }));
        // Where it went, with the extension it was given.
        QCOMPARE(written, std::optional<QString>(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The script prints JSON with a list of rows. A cell is null or an object with its value
        // in v, its type in t and a bold flag.
        const Json read = Json::parse(kvExcelRunFixtures({"read", path}).toStdString());
        const Json &rows = read["rows"];
        QCOMPARE(int(rows.size()), 1 + int(table.rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            // Row 0 of the sheet is the header, so sheet row r holds row r - 1 of the table.
            const QStringList expected = r == 0 ? table.headers : table.rows.at(r - 1);
            for (int c = 0; c < expected.size(); ++c) {
                const QString where = QStringLiteral("row %1 col %2").arg(r + 1).arg(c + 1);
                // A row may come back shorter than the table; a place past its end reads as null.
                // The const reference keeps the temporary alive through the loop body.
                const Json &cell = c < int(rows[r].size()) ? rows[r][c] : Json();
                // An empty text may be stored as no cell or as a cell without a value, and both
                // are accepted.
                if (expected.at(c).isEmpty()) {
                    QVERIFY2(cell.is_null() || cell["v"].is_null(), qPrintable(where));
                    continue;
                }
                QVERIFY2(cell.is_object(), qPrintable(where));
                // The type s marks a text. Codes and quantities must be written this way too, or
                // leading zeros and long runs of digits could be lost.
                QCOMPARE(QString::fromStdString(cell["t"].get<std::string>()), QStringLiteral("s"));
                QCOMPARE(QString::fromStdString(cell["v"].get<std::string>()), expected.at(c));
                QCOMPARE(cell["bold"].get<bool>(), r == 0);
            }
        }
        const KvSpreadsheetData ours = kvSpreadsheetDataFromBytes(bytes, "t.xlsx");
        QCOMPARE(ours.headers, table.headers);
        QCOMPARE(ours.rows, table.rows);
    }

    void exportAsksWhereAndAddsTheExtension()
    {
        QTemporaryDir dir;
        // Builds a save dialog with a fixed answer. Its two text arguments are ignored, so the
        // suggested file name does not affect where the file goes.
        const auto answer = [](std::optional<QString> path) {
            return [path](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return path; };
        };
        QVERIFY(!runTask(kvExportXlsx("NhapHang.xlsx", {"A"}, {}, answer(std::nullopt))));
        // Checked before the first real export, while the directory can still prove that a cancel
        // creates no file.
        QVERIFY(QDir(dir.path()).isEmpty());
        QVERIFY(runTask(kvExportXlsx("NhapHang.xlsx", {"Mã"}, {}, answer(dir.filePath("bao cao")))));
        QVERIFY(runTask(kvExportXlsx("NhapHang.xlsx", {"Mã"}, {}, answer(dir.filePath("HOA DON.XLSX")))));
        // The sort is case-sensitive, so the capital H comes before the small b. The name ending
        // in .XLSX already has its extension and gets no second one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"HOA DON.XLSX", "bao cao.xlsx"}));
        // Header row alone.
        const Json read = Json::parse(kvExcelRunFixtures({"read", dir.filePath("bao cao.xlsx")}).toStdString());
        QCOMPARE(int(read["rows"].size()), 1);
        QCOMPARE(kvWithXlsxExtension("a.Xlsx"), QStringLiteral("a.Xlsx"));
        // The old extension is another format, so the new one is added after it and does not
        // replace it.
        QCOMPARE(kvWithXlsxExtension("a.xls"), QStringLiteral("a.xls.xlsx"));
    }
};

QTEST_MAIN(TestKvExcel)
#include "tst_kv_excel.moc"
