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

#include <functional>

// The library's entry point. `draw`: the first `maxPages` pages of `pdf`, each drawn at the size
// `sizeFor` gives for its size in points, a null picture for a page it gives an empty size for or that
// does not draw; none when `pdf` is not a readable PDF.
struct PdfDrawingApi {
    QList<QImage> (*draw)(const QByteArray &pdf, int maxPages, const std::function<QSize(QSizeF)> &sizeFor) = nullptr;
};

namespace PdfPages {
// As the library draws them; none when it cannot be loaded (a warning says why).
QList<QImage> draw(const QByteArray &pdf, int maxPages, const std::function<QSize(QSizeF)> &sizeFor);
// libtillora_pdf beside the application library; LIBTILLORA_PDF_PATH names another.
QString libraryFile();
} // namespace PdfPages
