#include "sku_tile_item.h"

#include "theme/tillora_theme.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>

namespace {

constexpr int boxWidth = 40;
constexpr int boxHeight = 30;

// A rounded rectangle as the scene graph draws one: its border `pen` wide in `line`, the inside in
// `fill` (none when transparent).
void drawRounded(QPainter &p, const QRectF &r, qreal radius, qreal pen, const QColor &line, const QColor &fill)
{
    const QRectF inner = r.adjusted(pen, pen, -pen, -pen);
    const qreal innerRadius = std::max<qreal>(0, radius - pen);
    QPainterPath outer;
    outer.addRoundedRect(r, radius, radius);
    QPainterPath hole;
    hole.addRoundedRect(inner, innerRadius, innerRadius);
    p.fillPath(outer.subtracted(hole), line);
    if (fill.alpha() > 0)
        p.fillPath(hole, fill);
}

// The box with its lid and slot, at `dpr` pixels a point, each shape at `opacity`; made once per
// density and opacity and shared.
QImage boxPicture(qreal dpr, qreal opacity)
{
    static QMutex lock;
    static QHash<std::pair<int, int>, QImage> made;
    const std::pair key{qRound(dpr * 100), qRound(opacity * 1000)};
    const QMutexLocker locked(&lock);
    if (const auto found = made.constFind(key); found != made.cend())
        return *found;
    QImage image(qCeil(boxWidth * dpr), qCeil(boxHeight * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    const QColor line = QColor::fromRgb(ThemeConst::textFaint);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setOpacity(opacity);
    drawRounded(p, QRectF(3, 8, 34, 22), 3, 2, line, Qt::transparent);
    drawRounded(p, QRectF(0, 0, 40, 10), 3, 2, line, QColor::fromRgb(ThemeConst::fieldFill));
    p.fillRect(QRectF(15, 14, 10, 2), line);
    p.end();
    made.insert(key, image);
    return image;
}

} // namespace

SkuTilePlaceholder::SkuTilePlaceholder(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setImplicitSize(boxWidth, boxHeight);
}

void SkuTilePlaceholder::setShapeOpacity(qreal v)
{
    if (qFuzzyCompare(v, m_shapeOpacity))
        return;
    m_shapeOpacity = v;
    m_newPicture = true;
    update();
    emit shapeOpacityChanged();
}

QSGNode *SkuTilePlaceholder::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    // A reused tile keeps its node until its picture changes (a faded card, another density); the
    // node owns its texture, so both go together.
    if (node && m_newPicture) {
        delete node;
        node = nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setTexture(window()->createTextureFromImage(boxPicture(window()->effectiveDevicePixelRatio(), m_shapeOpacity)));
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Nearest);
        node->setRect(QRectF(0, 0, boxWidth, boxHeight));
        m_newPicture = false;
    }
    return node;
}

void SkuTilePlaceholder::itemChange(ItemChange change, const ItemChangeData &data)
{
    // A window moved to a screen of another density draws the picture again for it.
    if (change == ItemDevicePixelRatioHasChanged) {
        m_newPicture = true;
        update();
    }
    QQuickItem::itemChange(change, data);
}
