/*
 * Paints a payment QR from one of two sources. The setters do the costly work once, decoding the
 * data URL into m_picture or encoding the text into m_matrix, and then request a repaint; paint()
 * only draws what they left. A non-empty data URL wins over the text even when it cannot be
 * decoded, and then nothing is drawn.
 */
#include "payment_qr_code.h"

#include <QPainter>

PaymentQrCode::PaymentQrCode(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

QImage PaymentQrCode::decodeDataUrl(const QString &dataUrl)
{
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    const QByteArray encoded = (comma < 0 ? dataUrl : dataUrl.mid(comma + 1)).toLatin1();
    const auto bytes = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    return bytes.decodingStatus == QByteArray::Base64DecodingStatus::Ok ? QImage::fromData(bytes.decoded) : QImage();
}

void PaymentQrCode::setText(const QString &text)
{
    // The matrix check lets a first call with an empty text through, although it equals the
    // initial m_text.
    if (text == m_text && !m_matrix.isNull())
        return;
    m_text = text;
    m_matrix = encodeQr(text);
    emit textChanged();
    update();
}

void PaymentQrCode::setDataUrl(const QString &dataUrl)
{
    if (dataUrl == m_dataUrl)
        return;
    m_dataUrl = dataUrl;
    m_picture = dataUrl.isEmpty() ? QImage() : decodeDataUrl(dataUrl);
    emit dataUrlChanged();
    update();
}

void PaymentQrCode::paint(QPainter *painter)
{
    const QSizeF box = size();
    if (!m_dataUrl.isEmpty()) {
        if (m_picture.isNull())
            return;
        // A 300x300 picture in a 400x200 item is scaled to 200x200 and placed at x 100, y 0.
        QSizeF fitted = m_picture.size().toSizeF().scaled(box, Qt::KeepAspectRatio);
        const QRectF target((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2, fitted.width(),
                            fitted.height());
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(target, m_picture);
        return;
    }
    if (m_matrix.isNull())
        return;
    // Whole pixels per module keep the edges sharp for the guest's camera.
    const int side = int(std::min(box.width(), box.height()));
    // A matrix of 33 in a 200 pixel square gets 6 pixels per module, draws 198 and starts at 1.
    const int module = std::max(1, side / m_matrix.size);
    const int drawn = module * m_matrix.size;
    const int x0 = int((box.width() - drawn) / 2);
    const int y0 = int((box.height() - drawn) / 2);
    painter->fillRect(QRect(x0, y0, drawn, drawn), Qt::white);
    for (int y = 0; y < m_matrix.size; ++y) {
        for (int x = 0; x < m_matrix.size; ++x) {
            if (m_matrix.at(x, y))
                painter->fillRect(QRect(x0 + x * module, y0 + y * module, module, module), Qt::black);
        }
    }
}
