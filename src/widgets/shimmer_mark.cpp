/*
 * Paints a logo, or a text in its place, under a moving band of light. setSource loads the image,
 * adapts the implicit size and asks for a repaint, while setPhase only asks for a repaint. paint
 * draws the mark on a layer of its own, fades that layer through the gradient and then copies it
 * to the item.
 */
#include "shimmer_mark.h"

#include "theme/tillora_theme.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
const QColor kBrand(0x08, 0x91, 0xB2);
constexpr int kLogoHeight = 68;
constexpr int kFallbackPx = 22;

QFont fallbackFont()
{
    QFont font;
    font.setPixelSize(kFallbackPx);
    font.setWeight(QFont::Black);
    return font;
}
} // namespace

ShimmerMark::ShimmerMark(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    updateImplicitSize();
}

void ShimmerMark::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    QString path = source.toString();
    // QImage opens resources by a ":/" path, not by a qrc URL: qrc:/a/b.png becomes :/a/b.png.
    if (source.scheme() == QLatin1String("qrc"))
        path = QLatin1Char(':') + source.path();
    else if (source.isLocalFile())
        path = source.toLocalFile();
    // The theme's own logo comes from the theme's image instead of the path. A null image switches
    // size and painting to the fallback text.
    m_logo = source == TilloraTheme::logo() ? TilloraTheme::logoImage() : QImage(path);
    updateImplicitSize();
    emit sourceChanged();
    update();
}

void ShimmerMark::setPhase(qreal phase)
{
    if (qFuzzyCompare(m_phase, phase))
        return;
    m_phase = phase;
    emit phaseChanged();
    update();
}

void ShimmerMark::updateImplicitSize()
{
    if (!m_logo.isNull()) {
        setImplicitHeight(kLogoHeight);
        // Keeps the image's proportions at the fixed height: 200 × 100 gives a width of 200 * 68 /
        // 100 = 136.
        setImplicitWidth(qreal(m_logo.width()) * kLogoHeight / std::max(1, m_logo.height()));
    } else {
        const QFontMetrics metrics(fallbackFont());
        setImplicitWidth(metrics.horizontalAdvance(m_fallbackText) + 2);
        setImplicitHeight(metrics.height());
    }
}

void ShimmerMark::paint(QPainter *painter)
{
    const QSize size{int(width()), int(height())};
    if (size.isEmpty())
        return;
    // A separate transparent layer is needed because the DestinationIn step below would otherwise
    // also fade whatever the target already holds.
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // Lives in its own block so that painting on the layer has ended before the layer is
        // drawn.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_logo.isNull()) {
            p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), m_logo);
        } else {
            p.setFont(fallbackFont());
            p.setPen(kBrand);
            p.drawText(QRectF(QPointF(0, 0), QSizeF(size)), Qt::AlignCenter, m_fallbackText);
        }
        // Keep the mark's pixels, scaled by the band's opacity.
        QLinearGradient band(0, 0, size.width(), 0);
        // Gradient stops must lie within 0 to 1. At phase 0 the first stop, -0.3, lands on 0 and
        // is replaced there by the white one.
        const auto clamp = [](qreal v) { return std::clamp(v, 0.0, 1.0); };
        // Only the alpha counts in DestinationIn, not the white: 102 / 255 = 0.4.
        QColor dim(255, 255, 255, 102);
        band.setColorAt(clamp(m_phase - 0.3), dim);
        band.setColorAt(clamp(m_phase), Qt::white);
        band.setColorAt(clamp(m_phase + 0.3), dim);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(layer.rect(), band);
    }
    painter->drawImage(0, 0, layer);
}
