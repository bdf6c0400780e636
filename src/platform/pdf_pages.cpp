/*
 * Forwards PDF drawing to a table of functions fetched from a shared library at run time. The
 * first draw finds the library's path, loads it and checks its table. Later draws reuse that
 * outcome, so a failed load is not tried again and draws go on returning an empty list.
 */
#include "platform/pdf_pages.h"

#include "utils/log_categories.h"

#include <QFileInfo>
#include <QLibrary>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace {

// Loaded once, by whichever thread draws first; it stays loaded.
const PdfDrawingApi *pdfDrawingApi()
{
    // A local static is initialised once even under concurrent calls: a second thread that draws
    // meanwhile waits here for the first one's load.
    static const PdfDrawingApi *const api = []() -> const PdfDrawingApi * {
        // Destroying this QLibrary does not unload the library, so the table stays valid after the
        // lambda returns.
        QLibrary library(PdfPages::libraryFile());
        if (!library.load()) {
            qCWarning(lcPlatform).noquote() << "no PDF library:" << library.errorString();
            return nullptr;
        }
        using Entry = const PdfDrawingApi *(*)();
        const auto entry = reinterpret_cast<Entry>(library.resolve("tillora_pdf_api"));
        const PdfDrawingApi *found = entry ? entry() : nullptr;
        if (!found || !found->draw) {
            qCWarning(lcPlatform).noquote() << "not a PDF library:" << library.fileName();
            return nullptr;
        }
        return found;
    }();
    return api;
}

} // namespace

QList<QImage> PdfPages::draw(const QByteArray &pdf, int maxPages, const std::function<QSize(QSizeF)> &sizeFor)
{
    const PdfDrawingApi *api = pdfDrawingApi();
    return api ? api->draw(pdf, maxPages, sizeFor) : QList<QImage>();
}

QString PdfPages::libraryFile()
{
    const QString fromEnv = qEnvironmentVariable("LIBTILLORA_PDF_PATH").trimmed();
    if (!fromEnv.isEmpty())
        return fromEnv;
#ifdef Q_OS_UNIX
    // Built and shipped beside the application library.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&PdfPages::libraryFile), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/libtillora_pdf.so");
#endif
    return QStringLiteral("tillora_pdf");
}
