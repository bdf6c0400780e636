#include "warehouse_stock_row_cells.h"

#include "theme/emoji_tile.h"
#include "theme/tillora_theme.h"
#include "warehouse_look.h"
#include "warehouse_stock_row_item.h"
#include "warehouse_stock_row_pictures.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace {

constexpr qreal rowHeight = 56;
constexpr qreal tileWidth = 48;
constexpr int tileSide = 40;
constexpr int tileRadius = 6;
constexpr qreal tileTop = (rowHeight - tileSide) / 2;
constexpr qreal codeWidth = 106;
constexpr qreal brandWidth = 128;
constexpr qreal preTaxWidth = 100;
constexpr qreal vatWidth = 54;
constexpr qreal priceWidth = 106;
constexpr qreal stockWidth = 96;
constexpr qreal createdWidth = 116;

// A laid out line: its layout, and its height in whole pixels as the layout rounds it.
struct Line {
    std::unique_ptr<QTextLayout> layout;
    qreal height = 0;
};

// One line of text as a plain text item of `width` lays it out: the design metrics of the scene
// graph's own text rendering, its alignment, and elided at the right when it does not fit.
Line layOut(const QString &text, const QFont &font, Qt::Alignment align, qreal width)
{
    QTextOption option(align);
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    auto layout = std::make_unique<QTextLayout>();
    layout->setFont(font);
    layout->setTextOption(option);
    const auto layLine = [&](const QString &shown) {
        layout->setText(shown);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
        layout->endLayout();
        return line;
    };
    QTextLine line = layLine(text);
    if (line.naturalTextWidth() > width)
        line = layLine(QFontMetricsF(font).elidedText(text, Qt::ElideRight, width));
    const qreal height = line.height();
    return {text.isEmpty() ? nullptr : std::move(layout), height};
}

// Drawn by the layout itself, in the pen's colour: taking its glyph runs to draw them made new lists
// of every run's glyphs and places, for every cell of every row the list refills.
void draw(QPainter *painter, const Line &line, const QColor &color, QPointF at)
{
    if (!line.layout)
        return;
    painter->setPen(color);
    line.layout->draw(painter, at);
}

// Where an item of `height` centred on the row goes, whole pixels as anchors place it.
qreal centredTop(qreal height)
{
    const int whole = int(height);
    return rowHeight / 2 - (whole % 2 ? (height + 1) / 2 : height / 2);
}

// A single-line cell centred on the row.
void drawCell(QPainter *painter, const Line &line, const QColor &color, qreal x)
{
    draw(painter, line, color, QPointF(x, centredTop(line.height)));
}

// A line icon's outline ("M x y L x y ...", on its 24-unit grid).
QPainterPath iconOutline(const QString &name)
{
    QPainterPath path;
    const QStringList parts = TilloraTheme::iconPath(name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString xPart = parts.at(i);
        const QChar command = xPart.at(0);
        if (command.isLetter())
            xPart.remove(0, 1);
        const QPointF point(xPart.toDouble(), parts.at(i + 1).toDouble());
        if (command == u'M')
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

// The expander as the line icon draws it at 20 units in its 28 by 20 place: the grid centred on
// the place and scaled about its centre, stroked 1.9 units wide with round ends and joins.
void drawExpander(QPainter *painter, bool expanded, qreal x, qreal y)
{
    // One per thread: a path caches what it is drawn from on first use, not safely across threads.
    static thread_local const QPainterPath expand = iconOutline(QStringLiteral("expand"));
    static thread_local const QPainterPath collapse = iconOutline(QStringLiteral("collapse"));
    constexpr qreal scale = 20.0 / 24.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(x + 2 + 12, y - 2 + 12);
    painter->scale(scale, scale);
    painter->translate(-12, -12);
    painter->setPen(QPen(QColor(ThemeConst::textMuted), 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(expanded ? collapse : expand);
    painter->restore();
}

WarehouseStockCellsTarget targetOf(const WarehouseStockCellsShown &shown, qreal dpr)
{
    WarehouseStockCellsTarget target;
    target.pixels = QSize(int(std::ceil(shown.width * dpr)), int(std::ceil(rowHeight * dpr)));
    target.dpr = dpr;
    // The unfolded row's tint lets the page through.
    target.format = shown.layout.expanded ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    target.transform = QTransform::fromScale(dpr, dpr);
    target.hints = QPainter::TextAntialiasing;
    target.fill = shown.layout.expanded ? QColor(Qt::transparent) : QColor(ThemeConst::surface);
    return target;
}

QFont withWeight(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

} // namespace

WarehouseStockRowCells::WarehouseStockRowCells(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void WarehouseStockRowCells::setRow(WarehouseStockRowItem *row)
{
    if (m_row == row)
        return;
    disconnect(m_rowTexts);
    m_row = row;
    if (row)
        m_rowTexts = connect(row, &WarehouseStockRowItem::cellsChanged, this, [this] { update(); });
    update();
    emit rowChanged();
}

void WarehouseStockRowCells::setExpanded(bool expanded)
{
    if (m_layout.expanded == expanded)
        return;
    m_layout.expanded = expanded;
    update();
    emit expandedChanged();
}

QSGNode *WarehouseStockRowCells::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // Taken while the GUI thread waits: with a threaded render loop this runs on the render thread.
    m_shown.layout = m_layout;
    m_shown.width = width();
    if (m_row) {
        const WarehouseStockRowItem &row = *m_row;
        m_shown.texts = {row.code(),     row.name(),     row.barcode(),   row.brand(),      row.preTaxText(),
                         row.vatText(),  row.priceText(), row.stockText(), row.createdText()};
        m_shown.emoji = row.emoji();
        m_shown.low = row.low();
        m_shown.out = row.out();
    } else {
        m_shown.emoji.clear();
        m_shown.texts.clear();
    }
    QQuickWindow *shownIn = window();
    if (!shownIn || width() <= 0) {
        delete old;
        return nullptr;
    }
    const WarehouseStockRowPictures::Key key{m_shown, targetOf(m_shown, shownIn->effectiveDevicePixelRatio())};
    // A new subtree in place of the old: the software renderer places children added under a plain
    // node already in the scene as if at the window's origin.
    delete old;
    auto *node = new QSGNode;

    m_paintedAhead = false;
    m_waiting = false;
    const auto pictures = WarehouseStockRowPictures::current();
    QImage picture;
    if (pictures) {
        pictures->noteDrawn(key.shown, key.target);
        picture = pictures->take(key.shown, key.target);
        m_paintedAhead = !picture.isNull();
    }
    if (picture.isNull() && pictures && !m_shown.texts.isEmpty() && !pictures->inBudget()) {
        // Past the frame's budget: the background now, the picture from the worker or painted in a
        // frame to come.
        pictures->wantFirst(key);
        if (!m_shown.layout.expanded) {
            for (const auto &[rect, color] : {std::pair(QRectF(0, 0, width(), rowHeight), key.target.fill),
                                              std::pair(QRectF(0, rowHeight - 1, width(), 1), QColor(ThemeConst::cardBorder))}) {
                QSGRectangleNode *part = shownIn->createRectangleNode();
                part->setRect(rect);
                part->setColor(color);
                node->appendChildNode(part);
            }
        }
        m_waiting = true;
        // Posted: this may run on the render thread, and an update asked for while the scene syncs
        // would be lost.
        QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
        return node;
    }
    QElapsedTimer painting;
    painting.start();
    if (picture.isNull())
        picture = WarehouseStockRowPictures::paint(key);
    // Shown as it is: an image of the screen's own format is not copied again.
    QSGImageNode *image = shownIn->createImageNode();
    image->setTexture(shownIn->createTextureFromImage(
        picture, m_shown.layout.expanded ? QQuickWindow::TextureHasAlphaChannel : QQuickWindow::TextureIsOpaque));
    image->setOwnsTexture(true);
    image->setRect(QRectF(0, 0, picture.width() / key.target.dpr, picture.height() / key.target.dpr));
    image->setFiltering(QSGTexture::Nearest);
    node->appendChildNode(image);
    if (pictures && !m_paintedAhead)
        pictures->spend(painting.nsecsElapsed());
    return node;
}

void paintWarehouseStockCells(QPainter *painter, const WarehouseStockCellsShown &shown)
{
    const WarehouseStockCellsLayout &layout = shown.layout;
    if (layout.expanded)
        painter->fillRect(QRectF(0, 0, shown.width, rowHeight), [] {
            QColor tint = WarehouseLook::accent();
            tint.setAlphaF(0.1f);
            return tint;
        }());
    else
        painter->fillRect(QRectF(0, rowHeight - 1, shown.width, 1), QColor(ThemeConst::cardBorder));
    if (shown.texts.size() != 9)
        return;
    // The emoji's tile, the one picture every row of that emoji shares (a box for an item without one).
    painter->drawImage(QPointF(ThemeConst::spacingM, tileTop),
                       emojiTileImage(shown.emoji.isEmpty() ? QStringLiteral("📦") : shown.emoji, tileSide, tileRadius,
                                      layout.tileGlyphSize));
    const auto &[code, name, barcode, brand, preTax, vat, price, stock, created] = std::tie(
        shown.texts[0], shown.texts[1], shown.texts[2], shown.texts[3], shown.texts[4], shown.texts[5],
        shown.texts[6], shown.texts[7], shown.texts[8]);

    // The application's font with the theme's family and size, as a text item's font starts.
    const auto font = [](const char *family, int pixelSize) {
        QFont f;
        f.setFamily(QString::fromLatin1(family));
        f.setPixelSize(pixelSize);
        return f;
    };
    const QFont body = font(ThemeConst::fontFamily, layout.textSize);
    const QFont mono = font(ThemeConst::monoFontFamily, layout.textSize);
    const QFont small = font(ThemeConst::fontFamily, layout.smallTextSize);
    const QFont bold = withWeight(body, QFont::Bold);
    const QColor text(ThemeConst::text);
    const QColor muted(ThemeConst::textMuted);

    constexpr qreal gap = ThemeConst::spacingS;
    qreal x = ThemeConst::spacingM + tileWidth + gap;
    drawCell(painter, layOut(code, mono, Qt::AlignLeft, codeWidth), text, x);
    x += codeWidth + gap;

    // The name with the barcode under it, the two centred on the row together.
    {
        const Line nameLine = layOut(name, withWeight(body, QFont::Medium), Qt::AlignLeft, layout.nameWidth);
        const Line barcodeLine = barcode.isEmpty() ? Line() : layOut(barcode, small, Qt::AlignLeft, layout.nameWidth);
        const qreal top = centredTop(nameLine.height + barcodeLine.height);
        draw(painter, nameLine, text, QPointF(x, top));
        draw(painter, barcodeLine, muted, QPointF(x, top + nameLine.height));
    }
    x += layout.nameWidth + gap;

    if (layout.showBrand) {
        drawCell(painter, layOut(brand, body, Qt::AlignLeft, brandWidth), text, x);
        x += brandWidth + gap;
    }
    if (layout.showPreTax) {
        drawCell(painter, layOut(preTax, body, Qt::AlignRight, preTaxWidth), text, x);
        x += preTaxWidth + gap;
    }
    if (layout.showVat) {
        drawCell(painter, layOut(vat, body, Qt::AlignHCenter, vatWidth), text, x);
        x += vatWidth + gap;
    }
    if (layout.showAfterTax) {
        drawCell(painter, layOut(price, bold, Qt::AlignRight, priceWidth), text, x);
        x += priceWidth + gap;
    }
    const QColor stockColor = shown.low ? WarehouseLook::stockLow() : shown.out ? WarehouseLook::stockOut() : text;
    drawCell(painter, layOut(stock, bold, Qt::AlignRight, stockWidth), stockColor, x);
    x += stockWidth + gap;
    if (layout.showCreated) {
        drawCell(painter, layOut(created, body, Qt::AlignLeft, createdWidth), muted, x);
        x += createdWidth + gap;
    }
    drawExpander(painter, layout.expanded, x, 18);
}
