#pragma once
// The preview's QR code and Code 128 barcode, drawn from real encoders: the QR code (libqrencode,
// level L) module by module without a quiet zone, the barcode (zint) across the item's width in black
// at 87 % opacity, without the human-readable line. Nothing is drawn for what cannot be encoded.
#include "utils/code128.h"
#include "utils/qr_code.h"

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PrintCodeItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // "qr" or "barcode".
    Q_PROPERTY(QString symbology READ symbology WRITE setSymbology NOTIFY codeChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY codeChanged)
    // False when the encoder refused the text (nothing drawn).
    Q_PROPERTY(bool encoded READ encoded NOTIFY codeChanged)
public:
    explicit PrintCodeItem(QQuickItem *parent = nullptr);

    QString symbology() const { return m_symbology; }
    void setSymbology(const QString &symbology);
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool encoded() const;

    // The drawing at a size, on white: what the view shows (and what tests read back).
    static QImage render(const QString &symbology, const QString &text, QSize size);
    void paint(QPainter *painter) override;

signals:
    void codeChanged();

private:
    void encode();
    static void draw(QPainter *painter, const QSizeF &box, const QrMatrix &qr, const Code128Bars &bars);

    QString m_symbology = QStringLiteral("qr");
    QString m_text;
    QrMatrix m_qr;
    Code128Bars m_bars;
};
