/*
 * Encodes a text as a QR code or a barcode and paints the result as filled rectangles. Changing
 * either property encodes again and schedules a repaint, so painting only reads the stored result.
 * The item and the static image rendering share one drawing routine, which keeps the two alike.
 */
#include "print_code_item.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

PrintCodeItem::PrintCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Modules are rectangles on whole pixels; smoothing would only blur their edges.
    setAntialiasing(false);
}

void PrintCodeItem::setSymbology(const QString &symbology)
{
    if (symbology == m_symbology)
        return;
    m_symbology = symbology;
    encode();
}

void PrintCodeItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    encode();
}

// A symbology other than "barcode" is judged by the QR matrix, which stays null unless the
// symbology is "qr".
bool PrintCodeItem::encoded() const { return m_symbology == u"barcode" ? !m_bars.isNull() : !m_qr.isNull(); }

// Resets the code not in use, so at most one of the two is set and a switch of symbology leaves no
// old drawing behind.
void PrintCodeItem::encode()
{
    m_qr = m_symbology == u"qr" ? encodeQr(m_text) : QrMatrix();
    m_bars = m_symbology == u"barcode" ? encodeCode128(m_text) : Code128Bars();
    emit codeChanged();
    update();
}

void PrintCodeItem::draw(QPainter *painter, const QSizeF &box, const QrMatrix &qr, const Code128Bars &bars)
{
    if (!qr.isNull()) {
        // No quiet zone: the modules fill the square, fractions spread so edges stay on whole pixels.
        const double side = std::min(box.width(), box.height());
        const double x0 = (box.width() - side) / 2;
        const double y0 = (box.height() - side) / 2;
        const double step = side / qr.size;
        painter->fillRect(QRectF(x0, y0, side, side), Qt::white);
        for (int y = 0; y < qr.size; ++y) {
            for (int x = 0; x < qr.size; ++x) {
                if (!qr.at(x, y))
                    continue;
                // Neighbours round the same shared edge, so no gap or overlap appears. With 21
                // modules on 50 pixels the step is 2.38: the first module covers 0 to 2, the
                // second 2 to 5.
                const double left = std::round(x0 + x * step), right = std::round(x0 + (x + 1) * step);
                const double top = std::round(y0 + y * step), bottom = std::round(y0 + (y + 1) * step);
                painter->fillRect(QRectF(left, top, right - left, bottom - top), Qt::black);
            }
        }
        return;
    }
    if (bars.isNull())
        return;
    QColor ink(Qt::black);
    ink.setAlphaF(0.87);
    // The step may be fractional; the edges are rounded as for the QR code, so bar widths can
    // differ by a pixel.
    const double step = box.width() / bars.modules();
    for (int x = 0; x < bars.modules(); ++x) {
        if (!bars.dark[x])
            continue;
        const double left = std::round(x * step), right = std::round((x + 1) * step);
        painter->fillRect(QRectF(left, 0, right - left, box.height()), ink);
    }
}

// Needs no item: it encodes afresh and leaves the image white when the text cannot be encoded.
QImage PrintCodeItem::render(const QString &symbology, const QString &text, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(&painter, QSizeF(size), symbology == u"qr" ? encodeQr(text) : QrMatrix(),
         symbology == u"barcode" ? encodeCode128(text) : Code128Bars());
    return image;
}

void PrintCodeItem::paint(QPainter *painter) { draw(painter, size(), m_qr, m_bars); }
