/*
 * Shows an e-invoice's PDF in a dialog, prints it, and opens or copies its lookup link. Showing
 * and printing both get the document through loadPdf(), which keeps the downloaded bytes for later
 * use. showPage() writes them to a temporary file, draws the pages as PNG files for the view and
 * then reports Ready; runPrint() hands the bytes to the system's PDF viewer instead. Both end with
 * printFinished unless their ticket has lapsed. The files belong to the dialog and are removed
 * with it.
 */
#include "vat_viewer_dialog_state.h"

#include "invoices_rules.h"
#include "l10n.h"
#include "platform/file_actions.h"
#include "platform/machine_interfaces.h"
#include "platform/pdf_pages.h"
#include "services/launch.h"
#include "ui/app_messenger.h"
#include "utils/private_folder.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// More pages than an invoice has: a document past it shows its first pages.
constexpr int kMaxPages = 20;

// Gives the path only. showPage() creates the folder before the PDF and the page pictures are
// written into it.
QString vatViewerFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("einvoices"));
}

} // namespace

// The addresses are trimmed, so one made of spaces counts as absent in loadPdf() and copyLookup().
// Opening a document or a link goes through m_open and m_openLink, not through direct calls.
VatViewerDialogState::VatViewerDialogState(AppMessenger &messenger, QString title, QString pdfUrl, QString lookupUrl,
                                           QString invoiceNo, QObject *parent)
    : DialogState(parent),
      m_messenger(messenger),
      m_title(std::move(title)),
      m_pdfUrl(pdfUrl.trimmed()),
      m_lookupUrl(lookupUrl.trimmed()),
      m_invoiceNo(std::move(invoiceNo)),
      m_open([](QByteArray bytes, QString name) { return openBytes(std::move(bytes), std::move(name)); }),
      m_openLink([](QString url) { return openExternalUrl(std::move(url)); })
{
}

VatViewerDialogState::~VatViewerDialogState() { removeFiles(); }

// Called from the destructor, before a new document's files are taken over, and after a failed
// drawing. The names are cleared along with the files, so calling it again does nothing.
void VatViewerDialogState::removeFiles()
{
    // The kept copy and its pictures go with the dialog.
    if (!m_pageFile.isEmpty())
        QFile::remove(m_pageFile);
    for (const QString &file : std::as_const(m_pageFiles))
        QFile::remove(file);
    m_pageFile.clear();
    m_pageFiles.clear();
    m_pages.clear();
}

// Returns false if there is no page or if one page cannot be saved. Pictures saved before the
// failure are already in m_pageFiles, so the caller must run removeFiles(). Sizes are asked for at
// twice the points: a 595 x 842 page asks for 1190 x 1684 before fitted() is applied.
bool VatViewerDialogState::drawPages(const QByteArray &pdf)
{
    // Drawn here, once, on this thread: QtPdf's own page view draws in the picture reader's thread
    // against the document and crashes when the view goes while a page is being drawn.
    // About 144 dots an inch: sharp in the 760-wide dialog, small enough to draw at once.
    const QList<QImage> pages = PdfPages::draw(pdf, kMaxPages, [](QSizeF points) { return PdfPages::fitted(points * 2); });
    if (pages.isEmpty())
        return false;
    for (const QImage &image : pages) {
        QTemporaryFile file(QDir(vatViewerFolder()).filePath(QStringLiteral("trang-XXXXXX.png")));
        // The picture must outlive this object, because the view reads it by its address later;
        // from here on removing it is up to this class.
        file.setAutoRemove(false);
        if (image.isNull() || !file.open() || !image.save(&file, "PNG")) {
            file.remove();
            return false;
        }
        file.close();
        m_pageFiles.append(file.fileName());
        m_pages.append(QUrl::fromLocalFile(file.fileName()).toString());
    }
    return true;
}

// The texts are copied into the maker, but the messenger is held by reference and must still exist
// when the dialog is made and while it is open.
DialogRequest<bool> VatViewerDialogState::request(AppMessenger &messenger, QString title, QString pdfUrl,
                                                  QString lookupUrl, QString invoiceNo)
{
    DialogRequest<bool> out;
    out.key = kKey;
    out.makeState = [&messenger, title, pdfUrl, lookupUrl, invoiceNo]() -> DialogState * {
        return new VatViewerDialogState(messenger, title, pdfUrl, lookupUrl, invoiceNo);
    };
    return out;
}

// Created at the first download, so a dialog that never loads a PDF makes no network manager.
QNetworkAccessManager &VatViewerDialogState::network()
{
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return *m_network;
}

// The three values change together before the one signal, so the view never sees a new status with
// an old source or error.
void VatViewerDialogState::setPdf(LoadStatus::Value status, QUrl source, QString error)
{
    m_pdfStatus = status;
    m_pdfSource = std::move(source);
    m_pdfError = std::move(error);
    emit pdfChanged();
}

void VatViewerDialogState::start()
{
    if (m_started || !hasPdf())
        return;
    m_started = true;
    launch(showPage());
}

// Returns the kept bytes when there are any. An error from the download passes through to the
// caller with m_bytes still unset, so the next call downloads again.
QCoro::Task<QByteArray> VatViewerDialogState::loadPdf()
{
    if (m_bytes)
        co_return *m_bytes;
    if (m_pdfUrl.isEmpty())
        co_return QByteArray();
    ++m_downloads;
    const QPointer<VatViewerDialogState> self(this);
    auto fetching = fetchInvoicePdf(network(), m_pdfUrl, m_limits);
    QByteArray bytes = co_await fetching;
    // The dialog may have gone during the download, so members are touched only through the weak
    // pointer and the local copy is what is returned.
    if (self)
        m_bytes = bytes;
    co_return bytes;
}

// The order is download, file, pictures, then Ready: the view is told of the document only once
// all it reads is on disk. Each failure removes what was written and leaves a text in the pane.
QCoro::Task<> VatViewerDialogState::showPage()
{
    const auto ticket = m_pageSlot.begin(this);
    setPdf(LoadStatus::Loading, {}, {});
    QString failure;
    QByteArray bytes;
    try {
        auto loading = loadPdf();
        bytes = co_await loading;
    } catch (const InvoicePdfError &e) {
        failure = e.text();
    }
    if (!ticket)
        co_return;
    if (failure.isEmpty() && bytes.isEmpty())
        failure = t(QStringLiteral("Không tải được tài liệu hóa đơn"));
    if (!failure.isEmpty()) {
        setPdf(LoadStatus::Failed, {}, failure);
        emit printFinished();
        co_return;
    }
    // The page view reads files only: the bytes go to a file of this user's own for as long as the
    // dialog is open.
    const QString folder = vatViewerFolder();
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("hoa-don-XXXXXX.pdf")));
    file.setAutoRemove(false);
    // The folder is made private before the file is opened in it, and the conditions stop at the
    // first failure. A short write counts as a failure, and flush() brings out errors that
    // buffering would hide.
    if (!makePrivateFolder(folder) || !file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        setPdf(LoadStatus::Failed, {}, t(QStringLiteral("Không tải được tài liệu hóa đơn")));
        emit printFinished();
        co_return;
    }
    file.close();
    // Clears the previous document's files, and must come before m_pageFile is set, or the new
    // file would be deleted.
    removeFiles();
    m_pageFile = file.fileName();
    if (!drawPages(bytes)) {
        removeFiles();
        setPdf(LoadStatus::Failed, {}, t(QStringLiteral("Tài liệu hóa đơn không phải PDF hợp lệ")));
        emit printFinished();
        co_return;
    }
    setPdf(LoadStatus::Ready, QUrl::fromLocalFile(m_pageFile), {});
    emit printFinished();
}

// The address comes from the bill's data, so it is checked before the system is asked to open it:
// a file path, for example, gets the toast instead.
void VatViewerDialogState::openLookup()
{
    if (!InvoicesRules::isWebAddress(m_lookupUrl)) {
        m_messenger.toast(t(QStringLiteral("Đường dẫn tra cứu không hợp lệ")), true);
        return;
    }
    // Nothing waits for the result; the empty second handler takes an exception so that it goes no
    // further.
    m_openLink(m_lookupUrl).then([](bool) {}, [](const std::exception &) {});
}

void VatViewerDialogState::copyLookup()
{
    if (m_lookupUrl.isEmpty())
        return;
    // The clipboard belongs to QGuiApplication, so the cast skips it when the program runs with a
    // plain QCoreApplication.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->clipboard()->setText(m_lookupUrl);
    m_messenger.toast(t(QStringLiteral("Đã copy link hóa đơn")));
}

// m_printing admits one print at a time and is cleared at the end of runPrint().
void VatViewerDialogState::print()
{
    if (m_printing || !hasPdf())
        return;
    m_printing = true;
    emit printingChanged();
    launch(runPrint());
}

// Reuses the bytes the page view has already loaded, or downloads them if there are none. Errors
// are collected in failure, so a failed download and a failed opening end in the same toast.
QCoro::Task<> VatViewerDialogState::runPrint()
{
    const auto ticket = m_printSlot.begin(this);
    QString failure;
    QByteArray bytes;
    try {
        auto loading = loadPdf();
        bytes = co_await loading;
    } catch (const InvoicePdfError &e) {
        failure = e.text();
    }
    if (!ticket)
        co_return;
    if (failure.isEmpty() && bytes.isEmpty())
        failure = t(QStringLiteral("Không tải được tài liệu hóa đơn"));
    if (failure.isEmpty()) {
        // The system's PDF viewer prints it through its own print dialog, as the host's print channel
        // does with the documents it lays out.
        QString name = QStringLiteral("hoa-don-vat");
        // Invoice number 123 gives hoa-don-vat-123.pdf; without a number the name is
        // hoa-don-vat.pdf.
        if (!m_invoiceNo.isEmpty())
            name += u'-' + m_invoiceNo;
        try {
            auto opening = m_open(bytes, name + QStringLiteral(".pdf"));
            co_await opening;
            if (!ticket)
                co_return;
            m_messenger.toast(t(QStringLiteral("Đã mở hóa đơn VAT trong trình xem PDF, in từ hộp thoại in của trình xem")));
        } catch (const MachineError &e) {
            // The wait can end in an exception as well, so the ticket is checked on this path too
            // before members are used.
            if (!ticket)
                co_return;
            failure = e.message;
        }
    }
    if (!failure.isEmpty())
        m_messenger.toast(failure, true);
    m_printing = false;
    emit printingChanged();
    emit printFinished();
}
