// ctest-env: TZ=Europe/Berlin
// The expenses readers: dates shown on the store's clock whatever the machine's zone (an expense
// made after midnight in Vietnam is on its own day), amounts typed in either notation, the receipt
// decoded from a data URL or bare Base64, and the save body.
#include "expenses_rules.h"
#include "l10n.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <QFuture>

namespace {

// A real, if tiny, PNG encoded in memory: receipts are recognised by their bytes, so invented ones
// would be refused.
QByteArray expensesRulesPng()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Blocks the test's thread until the result is there. No event loop runs meanwhile, so it suits
// work that finishes on another thread, not work that needs this one.
template <typename T>
T expensesWait(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

} // namespace

// Calls the readers and writers of ExpensesRules directly, with no server and no screen. Dates,
// amounts and the save body are checked as plain values, receipts through files in a temporary
// folder and PDFs drawn on the spot. The process runs in the Berlin zone, so a function that used
// the machine's clock in place of the store's would give other hours and often another day.
class TestExpensesRules : public QObject
{
    Q_OBJECT

private slots:
    void init() { L10n::setLocale(QStringLiteral("vi")); }

    // The store is seven hours ahead of UTC. In March Berlin is one hour ahead, so 17:30 UTC read
    // on the machine's clock would be 18:30 on the 14th instead of 00:30 on the 15th.
    void datesOnTheStoreClock_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("detail");
        // 17:00 UTC is midnight in Vietnam: the six hours after it belong to the next day.
        QTest::newRow("00:30 in Vietnam") << "2026-03-14T17:30:00.000Z" << "15/03/2026" << "00:30 15/03/2026";
        QTest::newRow("06:59 in Vietnam") << "2026-03-14T23:59:00Z" << "15/03/2026" << "06:59 15/03/2026";
        // 16:59 + 7 hours = 23:59, the last minute that still belongs to the 14th.
        QTest::newRow("23:59 in Vietnam") << "2026-03-14T16:59:00Z" << "14/03/2026" << "23:59 14/03/2026";
        // The same moment as 17:30 UTC the day before. The offset sent is honoured, and the seven
        // hours are not added a second time.
        QTest::newRow("with an offset") << "2026-03-15T00:30:00+07:00" << "15/03/2026" << "00:30 15/03/2026";
        // 18:00 + 7 hours passes midnight on the last day of February 2026, so day and month
        // change together.
        QTest::newRow("across a month") << "2026-02-28T18:00:00Z" << "01/03/2026" << "01:00 01/03/2026";
        // The row leaves an unreadable date empty; the detail shows the text as it was sent.
        QTest::newRow("unreadable") << "hôm qua" << "" << "hôm qua";
    }
    void datesOnTheStoreClock()
    {
        QFETCH(QString, sent);
        QFETCH(QString, row);
        QFETCH(QString, detail);
        QCOMPARE(ExpensesRules::rowDate(Json(sstr(sent))), row);
        QCOMPARE(ExpensesRules::detailDateTime(Json(sstr(sent))), detail);
    }

    void aSavedDateReadsBackTheSame()
    {
        // What the form writes for 00:30 on the 15th is shown as 00:30 on the 15th.
        ExpensesRules::Draft draft;
        draft.source = QStringLiteral("direct");
        draft.method = QStringLiteral("transfer");
        draft.amount = 150000;
        // Marked UTC, but it holds the store's wall clock: saveBody() takes seven hours off, and
        // 00:30 on the 15th becomes 17:30 on the 14th. A true UTC moment passed here would be
        // stored seven hours early.
        draft.date = QDateTime(QDate(2026, 3, 15), QTime(0, 30), Qt::UTC);
        const Json body = ExpensesRules::saveBody(draft);
        QCOMPARE(asText(body["expense_date"]), QStringLiteral("2026-03-14T17:30:00.000Z"));
        QCOMPARE(ExpensesRules::detailDateTime(body["expense_date"]), QStringLiteral("00:30 15/03/2026"));
        QCOMPARE(ExpensesRules::rowDate(body["expense_date"]), QStringLiteral("15/03/2026"));
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("amount"); // -1: refused
        QTest::addColumn<QString>("problem");
        QTest::newRow("plain") << "150000" << qint64(150000) << "";
        // A dot or a comma before a group of three digits separates thousands, so both notations
        // give 150000.
        QTest::newRow("dot grouped") << "150.000" << qint64(150000) << "";
        QTest::newRow("comma grouped") << "150,000" << qint64(150000) << "";
        QTest::newRow("millions") << "1.250.000" << qint64(1250000) << "";
        QTest::newRow("with đ and blanks") << " 85.000đ " << qint64(85000) << "";
        // One digit after the comma is no group, so this is a fraction. It is refused with its own
        // message, neither rounded nor read as 15.
        QTest::newRow("a fraction of a đồng") << "1,5" << qint64(-1) << "Số tiền phải là số đồng nguyên";
        QTest::newRow("empty") << "" << qint64(-1) << "Nhập số tiền";
        QTest::newRow("zero") << "0" << qint64(-1) << "Nhập số tiền";
        // The minus sign is not dropped: -5000 is refused like an empty field and never becomes
        // 5000.
        QTest::newRow("negative") << "-5000" << qint64(-1) << "Nhập số tiền";
        QTest::newRow("words") << "một trăm" << qint64(-1) << "Nhập số tiền";
    }
    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, amount);
        QFETCH(QString, problem);
        const ExpensesRules::AmountRead read = ExpensesRules::parseAmount(typed);
        // -1 stands for "no amount" in the table; parseAmount() itself returns an empty optional,
        // with the reason in "problem".
        QCOMPARE(read.amount.value_or(-1), amount);
        QCOMPARE(read.problem, problem);
    }

    void saveBody_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("expected");
        // The chosen "transfer" is overruled, as money from the drawer can only be cash.
        QTest::newRow("drawer is cash whatever was chosen") << "drawer" << "transfer" << "ec-1"
            << R"({"source":"drawer","method":"cash","category_id":"ec-1","amount":150000,"expense_date":"2026-03-14T17:30:00.000Z","note":"Tiền nước","payee_name":"Cấp nước","invoice_image":""})";
        // An empty category is sent as null, not as an empty text; the empty picture stays "".
        QTest::newRow("direct keeps its method, no category is null") << "direct" << "transfer" << ""
            << R"({"source":"direct","method":"transfer","category_id":null,"amount":150000,"expense_date":"2026-03-14T17:30:00.000Z","note":"Tiền nước","payee_name":"Cấp nước","invoice_image":""})";
    }
    void saveBody()
    {
        QFETCH(QString, source);
        QFETCH(QString, method);
        QFETCH(QString, category);
        QFETCH(QString, expected);
        // The values are matched to Draft by position, so a field added or moved there has to be
        // followed here. The blanks around note and payee are put in to be trimmed.
        ExpensesRules::Draft draft{source, method, category, 150000, QDateTime(QDate(2026, 3, 15), QTime(0, 30), Qt::UTC),
                                   QStringLiteral("  Tiền nước "), QStringLiteral(" Cấp nước"), QString()};
        // Compares the whole text, so the order of the keys counts and an extra field fails both
        // rows.
        QCOMPARE(QString::fromStdString(ExpensesRules::saveBody(draft).dump()), expected);
    }

    void receipts_data()
    {
        const QByteArray png = expensesRulesPng();
        const QByteArray pdf("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n%%EOF\n");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("data URL") << QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()) << png << QByteArray("png");
        QTest::newRow("bare Base64") << QString::fromLatin1(png.toBase64()) << png << QByteArray("png");
        // The label is not believed: the bytes say PNG, and so must the kind.
        QTest::newRow("a PNG labelled JPEG") << QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(png.toBase64()) << png << QByteArray("png");
        QTest::newRow("PDF") << QStringLiteral("data:application/pdf;base64,") + QString::fromLatin1(pdf.toBase64()) << pdf << QByteArray("pdf");
        QTest::newRow("empty") << QString() << QByteArray() << QByteArray();
        QTest::newRow("not Base64") << QStringLiteral("data:image/png;base64,@@@###") << QByteArray() << QByteArray();
        // Decodes well as Base64, but "hello" is neither a picture nor a PDF, so there is no
        // receipt.
        QTest::newRow("text, not a picture") << QStringLiteral("data:image/png;base64,") + QString::fromLatin1(QByteArray("hello").toBase64()) << QByteArray() << QByteArray();
    }
    void receipts()
    {
        QFETCH(QString, stored);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, kind);
        const auto receipt = ExpensesRules::decodeReceipt(stored);
        // An empty kind in a row means that nothing may be decoded at all.
        QCOMPARE(receipt.has_value(), !kind.isEmpty());
        if (receipt) {
            QCOMPARE(receipt->bytes, bytes);
            QCOMPARE(receipt->kind, kind);
        }
    }

    void aReceiptPictureRoundTrip()
    {
        // Picked from a file, stored as a data URL, decoded and saved as a PNG: the same picture.
        QTemporaryDir dir;
        const QString picked = dir.filePath(QStringLiteral("hoa-don.jpg"));
        QImage source(64, 48, QImage::Format_RGB32);
        source.fill(QColor(10, 200, 30));
        QVERIFY(source.save(picked, "JPEG", 100));
        const ExpensesRules::ReceiptFileRead read = expensesWait(ExpensesRules::readReceiptFile(picked, 1024 * 1024));
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QVERIFY(read.dataUrl.startsWith(QStringLiteral("data:image/jpeg;base64,")));
        const auto receipt = expensesWait(ExpensesRules::decodeReceiptAsync(read.dataUrl));
        QVERIFY(receipt);
        QCOMPARE(receipt->kind, QByteArray("jpeg"));
        // The kind is still "jpeg", yet the name ends in .png, because pictures are written as PNG
        // whatever they were.
        QCOMPARE(ExpensesRules::receiptFileName(QStringLiteral("PC000007"), *receipt), QStringLiteral("hoa-don-PC000007.png"));
        const QString saved = dir.filePath(QStringLiteral("out.png"));
        // An empty text means the file was written; otherwise it is the error.
        QCOMPARE(expensesWait(ExpensesRules::writeReceiptFile(*receipt, saved)), QString());
        QImage back(saved, "PNG");
        QCOMPARE(back.size(), source.size());
        // JPEG changes colours slightly, so the green of 200 is checked with room to spare, not
        // exactly.
        QCOMPARE(QColor(back.pixel(10, 10)).green() > 180, true);

        // A text file named like a picture is refused; a PDF is taken whole.
        const QString fake = dir.filePath(QStringLiteral("fake.png"));
        QFile f(fake);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        // The ending .png does not help: the content is looked at before the file is accepted.
        QVERIFY(!expensesWait(ExpensesRules::readReceiptFile(fake, 1024 * 1024)).error.isEmpty());
        const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
        QFile p(pdf);
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write("%PDF-1.4\n%%EOF\n");
        p.close();
        const auto pdfRead = expensesWait(ExpensesRules::readReceiptFile(pdf, 1024 * 1024));
        QVERIFY(pdfRead.dataUrl.startsWith(QStringLiteral("data:application/pdf;base64,")));
        const auto pdfReceipt = ExpensesRules::decodeReceipt(pdfRead.dataUrl);
        QVERIFY(pdfReceipt && pdfReceipt->isPdf());
        // A PDF keeps its own ending, and a missing number leaves just the dash.
        QCOMPARE(ExpensesRules::receiptFileName(QString(), *pdfReceipt), QStringLiteral("hoa-don-.pdf"));
        // The file has 15 bytes and the limit is 4, so even a good PDF is refused.
        QVERIFY(!expensesWait(ExpensesRules::readReceiptFile(pdf, 4)).error.isEmpty());
    }

    // A PDF receipt is drawn within the bound of every PDF shown: a page of a long receipt roll is
    // drawn narrower, never tens of thousands of pixels tall; an A4 page keeps the width asked for.
    void pdfReceiptsWithinTheBound_data()
    {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QSize>("drawn");
        // 1200 × 842 / 595 = 1698.2, drawn as 1698 pixels.
        QTest::newRow("A4") << QSizeF(595, 842) << 1 << QSize(1200, 1698);
        // 3404 pixels in all, more than the 3400 of the roll below: the bound holds for a page,
        // not for the pages put together.
        QTest::newRow("two A4 pages, 8 px apart") << QSizeF(595, 842) << 2 << QSize(1200, 2 * 1698 + 8);
        // At 1200 wide it would be 1200 × 40 = 48000 pixels tall. The height stops at 3400, and
        // 3400 / 40 leaves a width of 85.
        QTest::newRow("a roll 40 times as long as wide") << QSizeF(80, 3200) << 1 << QSize(85, 3400);
    }
    void pdfReceiptsWithinTheBound()
    {
        QFETCH(QSizeF, points);
        QFETCH(int, pages);
        QFETCH(QSize, drawn);
        QByteArray pdf;
        {
            // The inner block matters: painter, writer and buffer are destroyed at its end, in
            // that order, and only then is the PDF complete in "pdf".
            QBuffer out(&pdf);
            out.open(QIODevice::WriteOnly);
            QPdfWriter writer(&out);
            writer.setPageSize(QPageSize(points, QPageSize::Point));
            writer.setPageMargins(QMarginsF());
            QPainter painter(&writer);
            for (int p = 0; p < pages; ++p) {
                if (p > 0)
                    writer.newPage();
                painter.drawText(QPointF(10, 10), QStringLiteral("HÓA ĐƠN"));
            }
        }
        // 1200 is the width asked for, which the roll does not reach.
        const QString url = expensesWait(ExpensesRules::renderPdfPages(pdf, 1200, 20));
        const QString prefix = QStringLiteral("data:image/png;base64,");
        QVERIFY(url.startsWith(prefix));
        // The prefix is cut off and the PNG decoded, so the size compared is that of the real
        // picture.
        const QImage image = QImage::fromData(QByteArray::fromBase64(url.mid(prefix.size()).toLatin1()), "PNG");
        QCOMPARE(image.size(), drawn);
    }
};

// Drawing text needs fonts and thus a GUI application object, which the guiless main would not
// create.
QTEST_MAIN(TestExpensesRules)
#include "tst_expenses_rules.moc"
