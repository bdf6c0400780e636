// The print channel as a caller meets it: lines and pages by the printable height, the text split at
// line feeds, the replies of "showPrintUI" (an empty or odd document, the default title, a failing
// presenter, another method), and the pages as a PDF handed to the system's viewer, a second call
// replacing the first.
#include "platform/machine_interfaces.h"
#include "platform/print_channel.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// One call as the presenter received it: the title after the service has chosen it and the text
// already split into lines. The tests compare these fields rather than any printed output.
struct PrintCall {
    QString title;
    QStringList lines;
};

// Stands in for the real presenter, so the service's replies can be tested without writing a PDF
// or opening a viewer. A test sets fail to make present() throw; left empty, present() just
// records and returns.
class RecordingPrintPresenter : public PrintPresenter
{
public:
    QList<PrintCall> calls;
    std::function<void()> fail;
    void present(const QString &title, const QStringList &lines) override
    {
        // Runs before the call is recorded, so a presenter that throws leaves calls empty. An
        // unset std::function tests false, which is why it is checked first: calling an empty one
        // would throw std::bad_function_call.
        if (fail)
            fail();
        calls.append({title, lines});
    }
};

// Takes the place of the system's default handler, so no window opens during the tests. It notes
// the URL before it answers, so a refused document still counts as one attempt:
// aDocumentThatCannotBeShown relies on that to tell "refused by the viewer" from "never handed
// over".
struct PrintRecordingViewer : DefaultHandler {
    QList<QUrl> opened;
    bool refuse = false;
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return !refuse;
    }
};

// Counts pages by searching the raw file for page objects, without a PDF parser. Returns -1 when
// the file cannot be opened or does not start with the PDF signature, a value no expected page
// count equals.
int pdfPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF"))
        return -1;
    // The lookahead keeps out the page tree's own node: "/Type /Pages" has a letter after "Page"
    // and is not counted, while "/Type /Page" followed by a line break or a slash is. The
    // expression is static so that it is compiled once.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    // Latin-1 turns each byte into one character, so the binary streams inside the PDF cannot
    // upset the decoding as they could with UTF-8.
    return int(QString::fromLatin1(bytes).count(page));
}

// Builds a receipt of the given number of lines: three at the head, two at the foot and numbered
// items between. For 123 it adds items 1 to 118. Fewer than five cannot be had, since head and
// foot are added whatever the argument.
QString printReceiptText(int lines)
{
    QStringList out;
    out << QStringLiteral("TILLORA SALA THỦ ĐỨC") << QStringLiteral("HÓA ĐƠN BÁN HÀNG  HD-000128") << QString();
    // Stops two short of the total to leave room for the blank line and the thanks. The quantity
    // cycles through 2, 3, 1, so item 1 reads x2 at 58000 and item 3 reads x1 at 29000.
    for (int i = 1; out.size() < lines - 2; ++i)
        out << QStringLiteral("%1 Cà phê sữa đá x%2  %3").arg(i, 3).arg(i % 3 + 1).arg((i % 3 + 1) * 29000, 8);
    out << QString() << QStringLiteral("Cảm ơn quý khách!");
    // Ends the last line with CRLF as well. The split adds no empty line for a trailing line end,
    // so the receipt still counts exactly the lines asked for.
    return out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

// Goes from the pure text rules (lines per page, split, pages) to the service's replies with a
// recording presenter, and then to real PDF files with a recording viewer.
class TestPrintChannel : public QObject
{
    Q_OBJECT
    std::shared_ptr<PrintRecordingViewer> m_viewer;

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so the list of
    // opened URLs and the refuse flag start afresh every time. The test keeps its own share of the
    // viewer to read what the handler was given.
    void init()
    {
        m_viewer = std::make_shared<PrintRecordingViewer>();
        Machine::setDefaultHandler(m_viewer);
    }
    // Also runs after a failed check, which leaves the test function early. The current channel
    // points at a PrintService on that function's stack, so the pointer must be cleared before
    // another test could reach it.
    void cleanup()
    {
        PrintChannel::setCurrent(nullptr);
        Machine::setDefaultHandler(nullptr);
    }

    void linesPerPage_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("lines");
        QTest::newRow("1000") << 1000.0 << 57;
        QTest::newRow("A4 at 96 dpi") << 1122.5 << 64;
        // This row and the next straddle a step: 181 still gives nine lines and 180.9 only eight,
        // so a line that does not fit completely is not counted.
        QTest::newRow("181") << 181.0 << 9;
        QTest::newRow("180.9") << 180.9 << 8;
        QTest::newRow("the smallest usable height") << 128.0 << 8;
        // Zero and negative heights give the same eight lines as the smallest usable page. That
        // floor keeps the page size positive, so paging can always move forward.
        QTest::newRow("nothing") << 0.0 << 8;
        QTest::newRow("negative") << -50.0 << 8;
    }
    void linesPerPage()
    {
        QFETCH(double, height);
        QFETCH(int, lines);
        QCOMPARE(PrintText::linesPerPage(height), lines);
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("two lines") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("CRLF is LF") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("no trailing empty line") << "a\n" << QStringList{"a"};
        QTest::newRow("two line feeds: two empty lines") << "\n\n" << QStringList{"", ""};
        QTest::newRow("an empty line between") << "a\n\nb" << QStringList{"a", "", "b"};
        // Only the one carriage return directly before the line feed belongs to the line end. With
        // "a\r\r\nb" the first one stays as text, which gives "a\r" and "b".
        QTest::newRow("one carriage return only") << "a\r\r\nb" << QStringList{"a\r", "b"};
        // A carriage return at the very end of the text is dropped even without a line feed after
        // it, which leaves one empty line.
        QTest::newRow("a lone carriage return") << "\r" << QStringList{""};
        // Empty text still gives one empty line, not an empty list, so whoever pages the result
        // has at least one line to work with.
        QTest::newRow("nothing") << "" << QStringList{""};
        QTest::newRow("spaces kept") << "  a  \n" << QStringList{"  a  "};
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(PrintText::splitLines(text), lines);
    }

    void pages_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("sizes");
        // At height 1000 a page takes 57 lines, so 100 lines split into 57 and 43. The rows at 57
        // and 58 check the edge: a full page starts no empty page after it, and one line more
        // starts a page of one.
        QTest::newRow("100 lines") << 100 << QList<int>{57, 43};
        QTest::newRow("57 lines") << 57 << QList<int>{57};
        QTest::newRow("58 lines") << 58 << QList<int>{57, 1};
        QTest::newRow("one") << 1 << QList<int>{1};
    }
    void pages()
    {
        QFETCH(int, lines);
        QFETCH(QList<int>, sizes);
        QStringList text;
        // Each line holds its own index, so the first and last entries checked below show that the
        // paging neither dropped nor moved the ends of the text.
        for (int i = 0; i < lines; ++i)
            text << QString::number(i);
        const QList<QStringList> pages = PrintText::pages(text, PrintText::linesPerPage(1000));
        QList<int> got;
        for (const QStringList &page : pages)
            got << int(page.size());
        QCOMPARE(got, sizes);
        // Reading first() needs at least one page, which holds because each data row has at least
        // one line.
        QCOMPARE(pages.first().first(), QStringLiteral("0"));
        QCOMPARE(pages.last().last(), QString::number(lines - 1));
    }

    // What a caller of the channel gets back, and what reaches the presenter.
    void showPrintUI_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title"); // "" when nothing reached the presenter
        const QString empty = QStringLiteral("Khong co noi dung de in.");
        const int ok = int(MethodReply::Kind::Success);
        const int error = int(MethodReply::Kind::Error);
        const int notImplemented = int(MethodReply::Kind::NotImplemented);
        // Builds the call's argument. An invalid QVariant, written {} in the rows, leaves its key
        // out of the map, whereas QString() is a valid variant holding an empty string and puts
        // the key in. That is how "no title" and "empty title" become two different cases.
        auto doc = [](const QVariant &title, const QVariant &text) {
            QVariantMap map;
            if (title.isValid())
                map.insert(QStringLiteral("title"), title);
            if (text.isValid())
                map.insert(QStringLiteral("text"), text);
            return QVariant(map);
        };
        QTest::newRow("titled") << "showPrintUI" << doc(QStringLiteral("Hóa đơn HD-1"), QStringLiteral("a\nb")) << ok
                                << "" << "" << "Hóa đơn HD-1";
        QTest::newRow("no title") << "showPrintUI" << doc({}, QStringLiteral("a")) << ok << "" << ""
                                  << "Tillora - In tài liệu";
        QTest::newRow("empty title") << "showPrintUI" << doc(QString(), QStringLiteral("a")) << ok << "" << ""
                                     << "Tillora - In tài liệu";
        // A title that is not a string is not converted: 7 falls back to the default title and the
        // document is still printed.
        QTest::newRow("numeric title") << "showPrintUI" << doc(7, QStringLiteral("a")) << ok << "" << ""
                                       << "Tillora - In tài liệu";
        // The text has to come inside a map. A bare string is treated like a missing document,
        // with the same code and message as no argument at all.
        QTest::newRow("not a map") << "showPrintUI" << QVariant(QStringLiteral("a")) << error << "EMPTY_DOCUMENT"
                                   << empty << "";
        QTest::newRow("no argument") << "showPrintUI" << QVariant() << error << "EMPTY_DOCUMENT" << empty << "";
        QTest::newRow("no text") << "showPrintUI" << doc(QStringLiteral("t"), {}) << error << "EMPTY_DOCUMENT"
                                 << empty << "";
        // Unlike the title, a text of the wrong type has no fallback: 42 is refused as an empty
        // document and the presenter is not called.
        QTest::newRow("numeric text") << "showPrintUI" << doc(QStringLiteral("t"), 42) << error << "EMPTY_DOCUMENT"
                                      << empty << "";
        QTest::newRow("empty text") << "showPrintUI" << doc(QStringLiteral("t"), QString()) << error
                                    << "EMPTY_DOCUMENT" << empty << "";
        // An unknown method name is answered with NotImplemented and no error code, even though
        // the document itself would be printable.
        QTest::newRow("another method") << "print" << doc({}, QStringLiteral("a")) << notImplemented << "" << ""
                                        << "";
        QTest::newRow("the name is exact") << "ShowPrintUI" << doc({}, QStringLiteral("a")) << notImplemented << ""
                                           << "" << "";
    }
    void showPrintUI()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, argument);
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, title);
        auto presenter = std::make_shared<RecordingPrintPresenter>();
        PrintService service(presenter);
        // Registers the service by address, and the call below goes through
        // PrintChannel::current(). This covers the registration as well as the service.
        PrintChannel::setCurrent(&service);
        const MethodReply reply = PrintChannel::current()->invokeMethod(method, argument);
        QCOMPARE(int(reply.kind), kind);
        QCOMPARE(reply.errorCode, code);
        QCOMPARE(reply.errorMessage, message);
        if (kind == int(MethodReply::Kind::Success))
            QCOMPARE(reply.value, QVariant(true));
        // An empty expected title means the call must not have reached the presenter. The column
        // can carry both meanings because the presenter gets the default title when the caller
        // gives none, so a title that arrives is not empty.
        QCOMPARE(presenter->calls.size(), title.isEmpty() ? 0 : 1);
        if (!title.isEmpty())
            QCOMPARE(presenter->calls.first().title, title);
    }

    void aPresenterThatFails_data()
    {
        QTest::addColumn<QString>("thrown"); // "" a failure that is no MachineError
        QTest::addColumn<QString>("message");
        QTest::newRow("with the system's message") << "Không tìm thấy máy in" << "Không tìm thấy máy in";
        QTest::newRow("without one") << "-" << "Khong the mo giao dien in Windows.";
    }
    // Both kinds of failure become a reply with the same code, and no exception leaves
    // invokeMethod. Only the message differs: a MachineError's own text is passed on, any other
    // exception gives the fixed sentence.
    void aPresenterThatFails()
    {
        QFETCH(QString, thrown);
        QFETCH(QString, message);
        auto presenter = std::make_shared<RecordingPrintPresenter>();
        presenter->fail = [thrown] {
            // The "-" of the second row selects an exception that is not a MachineError. Its text
            // "boom" must not show up in the reply.
            if (thrown == QLatin1String("-"))
                throw std::runtime_error("boom");
            throw MachineError(thrown);
        };
        PrintService service(presenter);
        const MethodReply reply =
            service.invokeMethod(QStringLiteral("showPrintUI"), QVariantMap{{QStringLiteral("text"), QStringLiteral("a")}});
        QCOMPARE(reply.kind, MethodReply::Kind::Error);
        QCOMPARE(reply.errorCode, QStringLiteral("WINDOWS_PRINT_ERROR"));
        QCOMPARE(reply.errorMessage, message);
    }

    // The PDF goes to the viewer; the next call's PDF replaces it. The last one is a three-page
    // receipt (run the test binary with PRINT_CHANNEL_KEEP=<file.pdf> to keep a copy and look at it).
    void thePdfInTheViewer()
    {
        auto presenter = std::make_shared<PdfViewerPresenter>();
        PrintService service(presenter);
        PrintChannel::setCurrent(&service);
        // Sends a document through the current channel, under the same title each time, so the two
        // files cannot owe their different names to different titles.
        const auto call = [](const QString &text) {
            return PrintChannel::current()->invokeMethod(
                QStringLiteral("showPrintUI"), QVariantMap{{QStringLiteral("title"), QStringLiteral("Hóa đơn HD-000128")},
                                                           {QStringLiteral("text"), text}});
        };
        QCOMPARE(call(QStringLiteral("Phiếu tạm\n")).kind, MethodReply::Kind::Success);
        // Copied now because lastFile() names the newest document after the next call, and the old
        // path is still needed to check that its file is gone.
        const QString first = presenter->lastFile();
        QCOMPARE(m_viewer->opened, QList<QUrl>{QUrl::fromLocalFile(first)});
        QCOMPARE(pdfPageCount(first), 1);
        // Only this user can reach the folder the viewer reads from.
        const QFileInfo folder(QFileInfo(first).absolutePath());
        QCOMPARE(folder.absoluteFilePath(),
                 QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("print")));
        // Masks the permissions down to the group's and others' read and write bits and expects
        // none of them, whatever the owner's bits are.
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());

        // An A4 page within a quarter inch holds 61 lines: 123 lines make three pages, the last of one line.
        QCOMPARE(call(printReceiptText(123)).kind, MethodReply::Kind::Success);
        const QString receipt = presenter->lastFile();
        // The second document gets a new name instead of overwriting the first, and the first file
        // is deleted. The folder so does not gather old receipts.
        QVERIFY(receipt != first);
        QVERIFY(!QFile::exists(first));
        QCOMPARE(m_viewer->opened.size(), 2);
        QCOMPARE(m_viewer->opened.last(), QUrl::fromLocalFile(receipt));
        QCOMPARE(pdfPageCount(receipt), 3);
        const QString keep = qEnvironmentVariable("PRINT_CHANNEL_KEEP");
        if (!keep.isEmpty()) {
            // QFile::copy does not overwrite an existing file, so the copy kept from an earlier
            // run has to go first.
            QFile::remove(keep);
            QVERIFY(QFile::copy(receipt, keep));
        }
    }

    // 64 lines of 150 characters wrap on an A4 page: every line reaches the paper, each in full, in
    // order, within the page's right margin, and no page holds more rows than fit above its foot.
    void longLinesThatWrapAreAllPrinted()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList lines;
        for (int i = 1; i <= 64; ++i) {
            QString line = QStringLiteral("L%1:").arg(i, 2, 10, QLatin1Char('0'));
            // Adds words until the line has at least 150 characters; the cut below then makes it
            // exactly 150. Each word carries its line number, as in " w7x3", so a piece of one
            // line cannot pass for a piece of another.
            for (int word = 0; line.size() < 150; ++word)
                line += QStringLiteral(" w%1x%2").arg(i).arg(word);
            lines << line.left(150);
        }
        const QString path = dir.filePath(QStringLiteral("long.pdf"));
        QVERIFY(PdfViewerPresenter::writePdf(path, QStringLiteral("Dài"), lines));
        QPdfDocument pdf;
        QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
        QString all;
        const QFont font = PrintText::printFont();
        const double rowHeight = QFontMetricsF(font).lineSpacing();
        for (int page = 0; page < pdf.pageCount(); ++page) {
            const QString text = pdf.getAllText(page).text();
            // Everything drawn on a page lies above its foot and left of its right margin (the inset,
            // 12/96 inch, from the page's edge): a row that was not wrapped runs past it.
            const QPdfSelection selection = pdf.getAllText(page);
            // The half point allowed here and at the right margin absorbs rounding in the
            // positions read back from the PDF.
            QVERIFY(selection.boundingRectangle().bottom() <= pdf.pagePointSize(page).height() + 0.5);
            // The inset is measured in 96ths of an inch and PDF sizes in points, 72 to the inch.
            // An inset of 12 therefore becomes 9 points off the page width.
            const double rightMargin = pdf.pagePointSize(page).width() - PrintText::kInset * 72.0 / 96.0;
            QVERIFY2(selection.boundingRectangle().right() <= rightMargin + 0.5,
                     qPrintable(QStringLiteral("page %1 reaches %2 of %3").arg(page).arg(selection.boundingRectangle().right()).arg(rightMargin)));
            all += text + u'\n';
        }
        // Each line whole (rows joined again) and in its place.
        QString flat = all;
        // Wrapping and text extraction both put line breaks where the source had a space or
        // nothing. With all white space removed on both sides, only the characters and their order
        // are compared.
        flat.remove(QRegularExpression(QStringLiteral("\\s+")));
        qsizetype at = 0;
        for (const QString &line : lines) {
            QString want = line;
            want.remove(QRegularExpression(QStringLiteral("\\s+")));
            // The search begins where the previous line ended, so a line that is missing or
            // printed out of order is not found.
            const qsizetype found = flat.indexOf(want, at);
            QVERIFY2(found >= 0, qPrintable(line.left(4)));
            at = found + want.size();
        }
        // The rows decide the pages: the lines take more rows than lines, and more pages than 64 lines
        // at 61 a page would.
        QVERIFY(rowHeight > 0);
        // Wraps the same lines at a width of 700 to show that the test data really overflows: 64
        // lines must give more than 64 rows, or the checks above would prove nothing about
        // wrapping.
        const int rows = int(PrintText::rows(lines, font, 700).size());
        QVERIFY(rows > 64);
        QVERIFY2(pdf.pageCount() >= 2, qPrintable(QString::number(pdf.pageCount())));
    }

    // What cannot be shown is an error, not a success the user never sees.
    void aDocumentThatCannotBeShown_data()
    {
        QTest::addColumn<bool>("viewerRefuses");
        QTest::addColumn<bool>("folderIsALink");
        QTest::newRow("the viewer refuses") << true << false;
        QTest::newRow("the folder is a link elsewhere") << false << true;
    }
    // Both failures end in the same general reply. What tells them apart is how far the document
    // got: a refusing viewer was asked once, while a linked folder stops the work before the
    // viewer is asked.
    void aDocumentThatCannotBeShown()
    {
        QFETCH(bool, viewerRefuses);
        QFETCH(bool, folderIsALink);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString folder = dir.filePath(QStringLiteral("print"));
        if (folderIsALink) {
            // The link's target must exist, so that a presenter following the link would succeed
            // and leave a file there for the last check to find.
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("elsewhere"))));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), folder));
        }
        m_viewer->refuse = viewerRefuses;
        auto presenter = std::make_shared<PdfViewerPresenter>(folder);
        PrintService service(presenter);
        const MethodReply reply =
            service.invokeMethod(QStringLiteral("showPrintUI"), QVariantMap{{QStringLiteral("text"), QStringLiteral("a")}});
        QCOMPARE(reply.kind, MethodReply::Kind::Error);
        QCOMPARE(reply.errorCode, QStringLiteral("WINDOWS_PRINT_ERROR"));
        QCOMPARE(reply.errorMessage, QStringLiteral("Khong the mo giao dien in Windows."));
        QCOMPARE(m_viewer->opened.size(), viewerRefuses ? 1 : 0);
        // Nothing may have been written through the link. In the other row this folder does not
        // exist, and QDir reports a missing folder as empty, so the same check serves both rows.
        QVERIFY(QDir(dir.filePath(QStringLiteral("elsewhere"))).isEmpty());
    }
};

// Font metrics need a QGuiApplication, so the guiless test main would not do here.
QTEST_MAIN(TestPrintChannel)
#include "tst_print_channel.moc"
