/*
 * Turns a print request into a PDF and hands it to the system's viewer. PrintService checks the
 * argument, splits the text into lines and gives them to its presenter, turning exceptions into
 * error replies. PdfViewerPresenter writes a file through PrintText::paint, then opens it.
 * Painting wraps the lines into rows first and cuts the rows into pages afterwards, so the
 * geometry of the device's page layout decides both.
 */
#include "platform/print_channel.h"

#include "platform/machine_interfaces.h"
#include "utils/log_categories.h"
#include "utils/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextLayout>
#include <QTextOption>
#include <QUrl>

#include <algorithm>

namespace {
// Not owned: whoever sets a channel must replace or clear it before destroying it, or current()
// returns a dangling pointer.
PrintChannel *g_printChannel = nullptr;

const QString kEmptyDocumentText = QStringLiteral("Khong co noi dung de in.");
const QString kCannotOpenText = QStringLiteral("Khong the mo giao dien in Windows.");

// A value of another type counts as missing: a number under the key gives an empty string, not its
// digits.
QString stringUnder(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
} // namespace

namespace PrintText {

QFont printFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("JetBrains Mono")});
    font.setStyleHint(QFont::Monospace);
    // In pixels, which paint() scales from 1/96 inch to the device, so the printed size does not
    // depend on the resolution.
    font.setPixelSize(kFontSize);
    return font;
}

QStringList splitLines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    // Only the last empty piece goes: "a\n\n" still gives "a" and one empty line.
    if (text.endsWith(u'\n'))
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

// The result is truncated: a printable height of 1074 leaves 1046, and 1046 / 17 gives 61 rows. A
// height below 128 counts as 100 usable, room for 5 rows, which the minimum raises to 8.
int linesPerPage(double printableHeight)
{
    const double usable = std::max(printableHeight - kHeightReserve, kMinUsableHeight);
    return int(std::max(usable / kLineHeight, double(kMinLinesPerPage)));
}

QList<QStringList> pages(const QStringList &lines, int perPage)
{
    QList<QStringList> out;
    // A step of zero would keep the loop below from ever advancing.
    perPage = std::max(perPage, 1);
    for (qsizetype first = 0; first < lines.size(); first += perPage)
        out.append(lines.mid(first, perPage));
    return out;
}

QStringList rows(const QStringList &lines, const QFont &font, double width)
{
    QStringList out;
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    // Breaks between words where it can, and inside a word that is wider than the row by itself.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &line : lines) {
        if (line.isEmpty()) {
            out.append(QString());
            continue;
        }
        QTextLayout layout(line, font);
        layout.setTextOption(option);
        layout.beginLayout();
        // Each row starts where the one before it ended, and that end is known only once the width
        // is set, so setLineWidth() must come before the next createLine().
        for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
            row.setLineWidth(width);
            out.append(line.mid(row.textStart(), row.textLength()));
        }
        layout.endLayout();
    }
    return out;
}

bool paint(QPagedPaintDevice &device, const QStringList &lines)
{
    const QPageLayout layout = device.pageLayout();
    // Everything below in 1/96 inch, from the page's top-left corner.
    const QRectF page = layout.fullRectPoints();
    const QRectF printable = layout.paintRectPoints();
    // Points to 1/96 inch: an A4 page of 595 x 842 points becomes about 793 x 1123 units.
    const double toUnits = 96.0 / 72.0;
    const QRectF pageUnits(0, 0, page.width() * toUnits, page.height() * toUnits);
    const QRectF printableUnits(printable.x() * toUnits, printable.y() * toUnits, printable.width() * toUnits,
                                printable.height() * toUnits);
    const QRectF textBox(printableUnits.x() + kInset, printableUnits.y() + kInset,
                         pageUnits.width() - printableUnits.x() - 2 * kInset,
                         pageUnits.height() - printableUnits.y() - 2 * kInset);

    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The painter starts at the printable area's corner, in device pixels.
    const double scale = device.logicalDpiX() / 96.0;
    // Scaling comes first so that the translation is in units too. It moves the origin back from
    // the printable corner to the page's corner, where pageUnits and textBox are measured from.
    painter.scale(scale, scale);
    painter.translate(-printableUnits.x(), -printableUnits.y());

    const QFont font = printFont();
    painter.setFont(font);
    // Pages are filled with the rows the lines take once wrapped, never more than the page holds: a
    // long line that wraps takes its rows from the page's budget, and nothing runs past the foot.
    const QStringList laidOut = rows(lines, font, textBox.width());
    // At least 1, so the division below stays finite and each row moves down.
    const double pitch = std::max(1.0, QFontMetricsF(font).lineSpacing());
    const int fit = std::max(1, int(textBox.height() / pitch));
    // The nominal budget and the font's real line spacing both limit the page. With a pitch of 20
    // in a box 1074 high, 53 rows fit, and that wins over a budget of 61.
    const int perPage = std::max(1, std::min(linesPerPage(printableUnits.height()), fit));
    const QList<QStringList> chunks = pages(laidOut, perPage);
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        // begin() has already opened the first page, so a new one is asked for only from the
        // second chunk on.
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        painter.fillRect(pageUnits, Qt::white);
        painter.setPen(Qt::black);
        painter.save();
        painter.setClipRect(pageUnits);
        double y = textBox.y();
        for (const QString &row : chunks[i]) {
            painter.drawText(QRectF(textBox.x(), y, textBox.width(), pitch), Qt::AlignLeft | Qt::AlignTop, row);
            y += pitch;
        }
        painter.restore();
    }
    return painter.end();
}

} // namespace PrintText

PrintChannel *PrintChannel::current() { return g_printChannel; }
void PrintChannel::setCurrent(PrintChannel *channel) { g_printChannel = channel; }

PrintService::PrintService(std::shared_ptr<PrintPresenter> presenter) : m_presenter(std::move(presenter)) {}

MethodReply PrintService::invokeMethod(const QString &method, const QVariant &argument)
{
    if (method != QLatin1String("showPrintUI"))
        return MethodReply::notImplemented();
    return showPrintUI(argument);
}

MethodReply PrintService::showPrintUI(const QVariant &argument)
{
    QString title;
    QString text;
    // An argument that is not a map leaves the text empty and gets the same reply as a map without
    // a text.
    if (argument.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = argument.toMap();
        title = stringUnder(map, QStringLiteral("title"));
        text = stringUnder(map, QStringLiteral("text"));
    }
    if (text.isEmpty())
        return MethodReply::error(kEmptyDocument, kEmptyDocumentText);
    if (title.isEmpty())
        title = kDefaultTitle;
    try {
        // Thrown rather than returned, so a missing presenter is logged and answered like one that
        // fails.
        if (!m_presenter)
            throw MachineError(kCannotOpenText);
        m_presenter->present(title, PrintText::splitLines(text));
    } catch (const MachineError &e) {
        qCWarning(lcPlatform).noquote() << "print channel:" << e.message;
        return MethodReply::error(kPrintError, e.message.isEmpty() ? kCannotOpenText : e.message);
    } catch (...) {
        return MethodReply::error(kPrintError, kCannotOpenText);
    }
    return MethodReply::success(true);
}

PdfViewerPresenter::PdfViewerPresenter(QString folder)
    : m_folder(folder.isEmpty()
                   ? QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("print"))
                   : std::move(folder))
{
}

bool PdfViewerPresenter::writePdf(const QString &path, const QString &title, const QStringList &lines)
{
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tillora POS"));
    // Resolution and layout must be set before paint(), which reads both: 300 dpi gives a scale of
    // 3.125, and margins of 6.35 mm become 24 units.
    writer.setResolution(300);
    // A PDF has no printable area of its own: the quarter inch most printers cannot reach stands in for it.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(6.35, 6.35, 6.35, 6.35),
                                     QPageLayout::Millimeter));
    return PrintText::paint(writer, lines);
}

void PdfViewerPresenter::present(const QString &title, const QStringList &lines)
{
    // Private: the viewer must show what we wrote, not a file another account swapped in.
    if (!makePrivateFolder(m_folder))
        throw MachineError(kCannotOpenText);
    // A new file every time: a viewer may still hold the previous one open.
    QTemporaryFile file(QDir(m_folder).filePath(QStringLiteral("tillora-print-XXXXXX.pdf")));
    // Otherwise the file would be deleted when this object goes out of scope, while the viewer
    // still needs it.
    file.setAutoRemove(false);
    // Opening creates the file and settles its unique name; it is closed again so that the PDF
    // writer can open the path itself.
    if (!file.open())
        throw MachineError(kCannotOpenText);
    const QString path = file.fileName();
    file.close();
    if (!writePdf(path, title, lines)) {
        QFile::remove(path);
        throw MachineError(kCannotOpenText);
    }
    // The earlier file goes only after the new one is written, so a failed write leaves it and
    // lastFile() unchanged. A removal that fails is ignored.
    if (!m_lastFile.isEmpty())
        QFile::remove(m_lastFile);
    m_lastFile = path;
    // The path is already recorded, so when the viewer cannot be opened the file stays and the
    // next successful write removes it.
    if (!Machine::defaultHandler().open(QUrl::fromLocalFile(path)))
        throw MachineError(kCannotOpenText);
}
