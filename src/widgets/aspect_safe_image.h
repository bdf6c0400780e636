#pragma once
// A picture scaled to fit wholly inside its box with its proportions kept, centred, corners rounded.
#include <QImage>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace ThumbnailKind {
Q_NAMESPACE
QML_ELEMENT
enum Kind { Logo };
Q_ENUM_NS(Kind)
} // namespace ThumbnailKind

class AspectSafeImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // An image of the application's asset bundle: "qrc:/assets/...", ":/assets/..." or "assets/...".
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // True when a source is set and could be decoded.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
public:
    explicit AspectSafeImage(QQuickItem *parent = nullptr);

    // The largest rectangle with the image's proportions that fits in the box, centred in it.
    static QRectF fitRect(const QSizeF &image, const QSizeF &box);
    // The file path QImage reads for an asset address.
    static QString assetPath(const QUrl &source);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool ready() const { return !m_image.isNull(); }

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void radiusChanged();
    void readyChanged();

private:
    QUrl m_source;
    QImage m_image;
    qreal m_radius = 4;
};
