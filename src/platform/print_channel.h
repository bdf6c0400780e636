#pragma once
// The host's print channel "tillora/windows_print": prints a plain text. The text is laid out in pages
// of a monospaced font and written to a PDF that the system's viewer opens; its print dialog shows the
// pages and lets the user choose the printer. The host serves it from its start; the application
// reaches it through PrintChannel::current() (empty where no host serves it) and has no caller yet.
#include "platform/window_channel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QFont;
class QPagedPaintDevice;

// Page layout in 1/96 inch, the units of the print system the layout was made for.
namespace PrintText {
inline constexpr double kInset = 12;          // added to the printable origin; also kept right and bottom
inline constexpr double kHeightReserve = 28;  // taken from the printable height
inline constexpr double kMinUsableHeight = 100;
inline constexpr double kLineHeight = 17;     // budgeted per line
inline constexpr int kMinLinesPerPage = 8;
inline constexpr int kFontSize = 12;

// The text's lines: split at line feeds, one carriage return before each dropped; a line feed at the
// end adds no empty line; at least one (empty) line.
QStringList splitLines(const QString &text);
// How many rows a page of this printable height takes at most.
int linesPerPage(double printableHeight);
// The lines in pages of `perPage` (the last holds the rest).
QList<QStringList> pages(const QStringList &lines, int perPage);
// The monospaced font of the printed text.
QFont printFont();
// The rows `lines` take in `font` on a text box `width` wide: a line that wraps takes several, an
// empty line one.
QStringList rows(const QStringList &lines, const QFont &font, double width);
// Paints the lines on `device` (a PDF writer or a printer) in its page layout, each page filled with
// the rows the lines take once wrapped, as many as fit (at most the budget of linesPerPage).
// False when painting could not start.
bool paint(QPagedPaintDevice &device, const QStringList &lines);
} // namespace PrintText

// How a prepared document reaches paper. Each call replaces what an earlier one showed.
class PrintPresenter
{
public:
    virtual ~PrintPresenter() = default;
    // Throws MachineError when the document cannot be shown.
    virtual void present(const QString &title, const QStringList &lines) = 0;
};

class PrintChannel
{
public:
    static constexpr auto kName = "tillora/windows_print";

    virtual ~PrintChannel() = default;
    // One call: a method name and at most one argument; answered exactly once.
    virtual MethodReply invokeMethod(const QString &method, const QVariant &argument = {}) = 0;

    static PrintChannel *current();
    static void setCurrent(PrintChannel *channel);
};

// The host's side: "showPrintUI" with {"title", "text"} answers true once the document went to the
// presenter, "EMPTY_DOCUMENT" without a text, "WINDOWS_PRINT_ERROR" when it could not be shown.
class PrintService : public PrintChannel
{
public:
    static inline const QString kDefaultTitle = QStringLiteral("Tillora - In tài liệu");
    static inline const QString kEmptyDocument = QStringLiteral("EMPTY_DOCUMENT");
    static inline const QString kPrintError = QStringLiteral("WINDOWS_PRINT_ERROR");

    explicit PrintService(std::shared_ptr<PrintPresenter> presenter);
    MethodReply invokeMethod(const QString &method, const QVariant &argument = {}) override;
    MethodReply showPrintUI(const QVariant &argument);

private:
    std::shared_ptr<PrintPresenter> m_presenter;
};

// The pages as a PDF in a folder only this user can open, handed to the system's default handler
// (Machine::defaultHandler()). The file of the previous call is removed.
class PdfViewerPresenter : public PrintPresenter
{
public:
    // `folder`: where the PDF goes ("" for "print" in this user's cache folder).
    explicit PdfViewerPresenter(QString folder = {});
    void present(const QString &title, const QStringList &lines) override;
    // The PDF the last call wrote ("" before one).
    QString lastFile() const { return m_lastFile; }

    // Writes the pages to `path`; false when the file cannot be written.
    static bool writePdf(const QString &path, const QString &title, const QStringList &lines);

private:
    QString m_folder;
    QString m_lastFile;
};
