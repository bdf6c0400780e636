#pragma once
// The payment QR on the customer display: a picture sent as a data URL (decoded here), or the QR code
// of a text drawn module by module; either fitted inside the item, centred.
#include "utils/qr_code.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PaymentQrCode : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // Drawn when `dataUrl` is empty.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // "data:image/...;base64,...": the picture to show instead of a drawn code.
    Q_PROPERTY(QString dataUrl READ dataUrl WRITE setDataUrl NOTIFY dataUrlChanged)
    // Modules per side of the drawn code (0 when none is drawn).
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)
public:
    explicit PaymentQrCode(QQuickItem *parent = nullptr);

    // The picture of a data URL: the base64 text after the first "," (the whole text without one).
    static QImage decodeDataUrl(const QString &dataUrl);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString dataUrl() const { return m_dataUrl; }
    void setDataUrl(const QString &dataUrl);
    int modules() const { return m_matrix.size; }

    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void dataUrlChanged();

private:
    QString m_text;
    QString m_dataUrl;
    QrMatrix m_matrix;
    QImage m_picture;
};
