// The PDF drawing library (platform/pdf_pages.h): the one place that links QtPdf.
#include "platform/pdf_pages.h"

#include <QBuffer>
#include <QPdfDocument>

#include <algorithm>

namespace {

QList<QImage> drawPdfPages(const QByteArray &pdf, int maxPages, const std::function<QSize(QSizeF)> &sizeFor)
{
    // Declared before the document that reads from it, so that it is destroyed after it.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return {};
    QList<QImage> pages;
    for (int i = 0; i < std::min(document.pageCount(), maxPages); ++i) {
        const QSize size = sizeFor(document.pagePointSize(i));
        // A page whose size comes back empty still takes its place as a null image, so an index in
        // the list remains the page's index. Pages past maxPages are left out.
        pages.append(size.isEmpty() ? QImage() : document.render(i, size));
    }
    return pages;
}

} // namespace

extern "C" Q_DECL_EXPORT const PdfDrawingApi *tillora_pdf_api()
{
    static const PdfDrawingApi api{&drawPdfPages};
    return &api;
}
