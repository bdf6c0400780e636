#include "warehouse_stock_row_cells.h"

#include "theme/tillora_theme.h"
#include "warehouse_look.h"
#include "warehouse_stock_row_item.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr qreal rowHeight = 56;
constexpr qreal tileWidth = 48;
constexpr qreal codeWidth = 106;
constexpr qreal brandWidth = 128;
constexpr qreal preTaxWidth = 100;
constexpr qreal vatWidth = 54;
constexpr qreal priceWidth = 106;
constexpr qreal stockWidth = 96;
constexpr qreal createdWidth = 116;

// One line of text as a plain text item of `width` lays it out: the design metrics of the scene
// graph's own text rendering, its alignment, and elided at the right when it does not fit. Returns
// the line's height, whole pixels as the layout rounds it.
qreal layOut(QTextLayout &layout, const QString &text, const QFont &font, Qt::Alignment align, qreal width)
{
    QTextOption option(align);
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setFont(font);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const auto layLine = [&](const QString &shown) {
        layout.setText(shown);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        return line;
    };
    QTextLine line = layLine(text);
    if (line.naturalTextWidth() > width)
        line = layLine(QFontMetricsF(font).elidedText(text, Qt::ElideRight, width));
    return line.height();
}

void draw(QPainter *painter, const QTextLayout &layout, const QColor &color, QPointF at)
{
    if (layout.text().isEmpty())
        return;
    painter->setPen(color);
    for (const QGlyphRun &run : layout.glyphRuns())
        painter->drawGlyphRun(at, run);
}

// Where an item of `height` centred on the row goes, whole pixels as anchors place it.
qreal centredTop(qreal height)
{
    const int whole = int(height);
    return rowHeight / 2 - (whole % 2 ? (height + 1) / 2 : height / 2);
}

// A single-line cell centred on the row.
void drawCell(QPainter *painter, const QString &text, const QFont &font, const QColor &color, Qt::Alignment align, qreal x,
              qreal width)
{
    QTextLayout layout;
    const qreal height = layOut(layout, text, font, align, width);
    draw(painter, layout, color, QPointF(x, centredTop(height)));
}

QFont withWeight(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

} // namespace

WarehouseStockRowCells::WarehouseStockRowCells(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setOpaquePainting(true);
    setFillColor(QColor(ThemeConst::surface));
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

void WarehouseStockRowCells::setNameWidth(qreal width)
{
    if (qFuzzyCompare(m_nameWidth, width))
        return;
    m_nameWidth = width;
    update();
    emit layoutChanged();
}

void WarehouseStockRowCells::setLayoutFlag(bool &flag, bool on)
{
    if (flag == on)
        return;
    flag = on;
    update();
    emit layoutChanged();
}

void WarehouseStockRowCells::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    // The unfolded row's tint lets the page through, as the tinted rectangle did.
    setOpaquePainting(!expanded);
    setFillColor(expanded ? QColor(Qt::transparent) : QColor(ThemeConst::surface));
    update();
    emit expandedChanged();
}

void WarehouseStockRowCells::setTextSize(int size)
{
    if (m_textSize == size)
        return;
    m_textSize = size;
    update();
    emit layoutChanged();
}

void WarehouseStockRowCells::setSmallTextSize(int size)
{
    if (m_smallTextSize == size)
        return;
    m_smallTextSize = size;
    update();
    emit layoutChanged();
}

qreal WarehouseStockRowCells::iconX() const
{
    constexpr qreal gap = ThemeConst::spacingS;
    qreal x = ThemeConst::spacingM + tileWidth + gap + codeWidth + gap + m_nameWidth + gap;
    x += m_showBrand ? brandWidth + gap : 0;
    x += m_showPreTax ? preTaxWidth + gap : 0;
    x += m_showVat ? vatWidth + gap : 0;
    x += m_showAfterTax ? priceWidth + gap : 0;
    x += stockWidth + gap;
    x += m_showCreated ? createdWidth + gap : 0;
    return x;
}

void WarehouseStockRowCells::paint(QPainter *painter)
{
    if (m_expanded)
        painter->fillRect(QRectF(0, 0, width(), rowHeight), [] {
            QColor tint = WarehouseLook::accent();
            tint.setAlphaF(0.1f);
            return tint;
        }());
    else
        painter->fillRect(QRectF(0, rowHeight - 1, width(), 1), QColor(ThemeConst::cardBorder));
    if (!m_row)
        return;
    const WarehouseStockRowItem &row = *m_row;

    // The application's font with the theme's family and size, as a text item's font starts.
    const auto font = [](const char *family, int pixelSize) {
        QFont f;
        f.setFamily(QString::fromLatin1(family));
        f.setPixelSize(pixelSize);
        return f;
    };
    const QFont body = font(ThemeConst::fontFamily, m_textSize);
    const QFont mono = font(ThemeConst::monoFontFamily, m_textSize);
    const QFont small = font(ThemeConst::fontFamily, m_smallTextSize);
    const QFont bold = withWeight(body, QFont::Bold);
    const QColor text(ThemeConst::text);
    const QColor muted(ThemeConst::textMuted);

    constexpr qreal gap = ThemeConst::spacingS;
    qreal x = ThemeConst::spacingM + tileWidth + gap;
    drawCell(painter, row.code(), mono, text, Qt::AlignLeft, x, codeWidth);
    x += codeWidth + gap;

    // The name with the barcode under it, the two centred on the row together.
    {
        QTextLayout name;
        QTextLayout barcode;
        const qreal nameHeight = layOut(name, row.name(), withWeight(body, QFont::Medium), Qt::AlignLeft, m_nameWidth);
        const bool hasBarcode = !row.barcode().isEmpty();
        const qreal barcodeHeight = hasBarcode ? layOut(barcode, row.barcode(), small, Qt::AlignLeft, m_nameWidth) : 0;
        const qreal top = centredTop(nameHeight + barcodeHeight);
        draw(painter, name, text, QPointF(x, top));
        if (hasBarcode)
            draw(painter, barcode, muted, QPointF(x, top + nameHeight));
    }
    x += m_nameWidth + gap;

    if (m_showBrand) {
        drawCell(painter, row.brand(), body, text, Qt::AlignLeft, x, brandWidth);
        x += brandWidth + gap;
    }
    if (m_showPreTax) {
        drawCell(painter, row.preTaxText(), body, text, Qt::AlignRight, x, preTaxWidth);
        x += preTaxWidth + gap;
    }
    if (m_showVat) {
        drawCell(painter, row.vatText(), body, text, Qt::AlignHCenter, x, vatWidth);
        x += vatWidth + gap;
    }
    if (m_showAfterTax) {
        drawCell(painter, row.priceText(), bold, text, Qt::AlignRight, x, priceWidth);
        x += priceWidth + gap;
    }
    const QColor stockColor = row.low() ? WarehouseLook::stockLow() : row.out() ? WarehouseLook::stockOut() : text;
    drawCell(painter, row.stockText(), bold, stockColor, Qt::AlignRight, x, stockWidth);
    x += stockWidth + gap;
    if (m_showCreated)
        drawCell(painter, row.createdText(), body, muted, Qt::AlignLeft, x, createdWidth);
}
