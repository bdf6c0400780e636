/*
 * Paints an image scaled to fit its item, centred and clipped to rounded corners. Setting the
 * source loads the image through ImageCache and asks for a repaint; paint then works out the
 * target from the current item size, so a resize needs no stored geometry.
 */
#include "aspect_safe_image.h"

#include "platform/image_cache.h"

#include <QPainter>
#include <QPainterPath>

AspectSafeImage::AspectSafeImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// A 200x100 image in a 100x100 box scales to 100x50 and sits at (0, 25). An empty size gives an
// empty rectangle, which paint skips.
QRectF AspectSafeImage::fitRect(const QSizeF &image, const QSizeF &box)
{
    if (image.isEmpty() || box.isEmpty())
        return {};
    const QSizeF fitted = image.scaled(box, Qt::KeepAspectRatio);
    return QRectF(QPointF((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2), fitted);
}

// Both "qrc:/a.png" and a bare "a.png" become ":/a.png".
QString AspectSafeImage::assetPath(const QUrl &source)
{
    if (source.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + source.path();
    const QString text = source.toString();
    if (text.startsWith(QLatin1Char(':')))
        return text;
    if (source.isLocalFile())
        return source.toLocalFile();
    return QStringLiteral(":/") + text;
}

void AspectSafeImage::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    // Taken before the image changes, so readyChanged fires only on a real change.
    const bool wasReady = ready();
    m_source = source;
    m_image = source.isEmpty() ? QImage() : ImageCache::instance().image(assetPath(source));
    emit sourceChanged();
    if (wasReady != ready())
        emit readyChanged();
    update();
}

void AspectSafeImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void AspectSafeImage::paint(QPainter *painter)
{
    const QRectF target = fitRect(m_image.size(), size());
    if (target.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(target, m_radius, m_radius);
    painter->setClipPath(clip);
    painter->drawImage(target, m_image);
}
