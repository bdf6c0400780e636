#pragma once
// PDF pages drawn to pictures by a library of its own (libtillora_pdf, pdf/pdf_drawing.cpp), loaded by
// the first drawing: QtPdf and its PDF engine stay out of the start-up and out of every session that
// never shows a PDF. Callable from any thread.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <functional>

// The library's entry point. `draw`: the first `maxPages` pages of `pdf`, each drawn at the size
// `sizeFor` gives for its size in points, a null picture for a page it gives an empty size for or that
// does not draw; none when `pdf` is not a readable PDF.
struct PdfDrawingApi {
    QList<QImage> (*draw)(const QByteArray &pdf, int maxPages, const std::function<QSize(QSizeF)> &sizeFor) = nullptr;
};

namespace PdfPages {
// The largest picture a page is drawn to, wherever a PDF is shown: an A4 page at about 144 dots an
// inch (2400 x 3400 px, 32 MB). A page of another shape fits within it, its proportions kept: a
// receipt roll 40 times as long as it is wide is drawn narrow, never 48,000 px tall.
inline constexpr QSize kMaxPagePixels{2400, 3400};
// `wanted` shrunk to fit kMaxPagePixels, proportions kept; an empty size for an empty or unreadable one.
inline QSize fitted(QSizeF wanted)
{
    if (!(wanted.width() >= 1 && wanted.height() >= 1))
        return QSize();
    if (wanted.width() <= kMaxPagePixels.width() && wanted.height() <= kMaxPagePixels.height())
        return wanted.toSize();
    const QSizeF fit = wanted.scaled(QSizeF(kMaxPagePixels), Qt::KeepAspectRatio);
    return QSize(std::max(1, int(fit.width())), std::max(1, int(fit.height())));
}

// As the library draws them; none when it cannot be loaded (a warning says why).
QList<QImage> draw(const QByteArray &pdf, int maxPages, const std::function<QSize(QSizeF)> &sizeFor);
// libtillora_pdf beside the application library; LIBTILLORA_PDF_PATH names another.
QString libraryFile();
} // namespace PdfPages
