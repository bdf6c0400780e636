#pragma once
// A stock row's cells as one picture: the item's emoji tile, the code, the name with its barcode
// under it, the optional columns, the stock and the expander, on the row's background with its
// bottom line. A list paged a screen a frame moves every row each frame; as a dozen text items a
// row would be some forty scene-graph nodes, each walked, clipped and drawn again on every move. As
// one picture it is a single node, drawn again only when the row is filled with another item and
// otherwise copied. The picture is an image of its own, shown as it is: painted on the worker it
// costs the UI thread nothing, where a painted item's surface is new memory touched page by page
// on the thread that syncs the scene, for every row a list makes.
// Its texts are laid out and placed as plain Text items place them, so the row looks the same pixel
// for pixel.
#include "warehouse_stock_row_item.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The columns and the look: what the GUI thread sets.
struct WarehouseStockCellsLayout {
    qreal nameWidth = 100;
    bool showBrand = false;
    bool showPreTax = false;
    bool showVat = false;
    bool showAfterTax = false;
    bool showCreated = false;
    bool expanded = false;
    int textSize = 14;
    int smallTextSize = 12;
    int tileGlyphSize = 20;
    bool operator==(const WarehouseStockCellsLayout &) const = default;
};
// What the cells draw: the layout, the row's width, its emoji and texts (code, name, barcode,
// brand, pre-tax, VAT, price, stock, created) and signs, taken when the scene is synchronised.
struct WarehouseStockCellsShown {
    WarehouseStockCellsLayout layout;
    qreal width = 0;
    QString emoji;
    QList<QString> texts;
    bool low = false;
    bool out = false;
    bool operator==(const WarehouseStockCellsShown &) const = default;
};
// Draws the cells of `shown` (the cells' picture is WarehouseStockRowPictures::paint); touches nothing
// shared, so rows are also painted ahead with it on a worker thread (warehouse_stock_row_pictures.h).
void paintWarehouseStockCells(QPainter *painter, const WarehouseStockCellsShown &shown);

class WarehouseStockRowCells : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The row whose texts it draws.
    Q_PROPERTY(WarehouseStockRowItem *row READ row WRITE setRow NOTIFY rowChanged FINAL)
    Q_PROPERTY(qreal nameWidth READ nameWidth WRITE setNameWidth NOTIFY layoutChanged FINAL)
    Q_PROPERTY(bool showBrand READ showBrand WRITE setShowBrand NOTIFY layoutChanged FINAL)
    Q_PROPERTY(bool showPreTax READ showPreTax WRITE setShowPreTax NOTIFY layoutChanged FINAL)
    Q_PROPERTY(bool showVat READ showVat WRITE setShowVat NOTIFY layoutChanged FINAL)
    Q_PROPERTY(bool showAfterTax READ showAfterTax WRITE setShowAfterTax NOTIFY layoutChanged FINAL)
    Q_PROPERTY(bool showCreated READ showCreated WRITE setShowCreated NOTIFY layoutChanged FINAL)
    // The unfolded row: tinted, and its bottom line is under its panel instead.
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged FINAL)
    // The theme's body and small text sizes.
    Q_PROPERTY(int textSize READ textSize WRITE setTextSize NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int smallTextSize READ smallTextSize WRITE setSmallTextSize NOTIFY layoutChanged FINAL)
    // The emoji's size on its tile.
    Q_PROPERTY(int tileGlyphSize READ tileGlyphSize WRITE setTileGlyphSize NOTIFY layoutChanged FINAL)
public:
    explicit WarehouseStockRowCells(QQuickItem *parent = nullptr);

    WarehouseStockRowItem *row() const { return m_row; }
    void setRow(WarehouseStockRowItem *row);
    qreal nameWidth() const { return m_layout.nameWidth; }
    void setNameWidth(qreal width) { setLayout(m_layout.nameWidth, width); }
    bool showBrand() const { return m_layout.showBrand; }
    void setShowBrand(bool on) { setLayout(m_layout.showBrand, on); }
    bool showPreTax() const { return m_layout.showPreTax; }
    void setShowPreTax(bool on) { setLayout(m_layout.showPreTax, on); }
    bool showVat() const { return m_layout.showVat; }
    void setShowVat(bool on) { setLayout(m_layout.showVat, on); }
    bool showAfterTax() const { return m_layout.showAfterTax; }
    void setShowAfterTax(bool on) { setLayout(m_layout.showAfterTax, on); }
    bool showCreated() const { return m_layout.showCreated; }
    void setShowCreated(bool on) { setLayout(m_layout.showCreated, on); }
    bool expanded() const { return m_layout.expanded; }
    void setExpanded(bool expanded);
    int textSize() const { return m_layout.textSize; }
    void setTextSize(int size) { setLayout(m_layout.textSize, size); }
    int smallTextSize() const { return m_layout.smallTextSize; }
    void setSmallTextSize(int size) { setLayout(m_layout.smallTextSize, size); }
    int tileGlyphSize() const { return m_layout.tileGlyphSize; }
    void setTileGlyphSize(int size) { setLayout(m_layout.tileGlyphSize, size); }

    // Whether the picture shown was painted ahead.
    bool paintedAhead() const { return m_paintedAhead; }
    // Whether it shows only the background, past a frame's budget (the texts follow).
    bool waiting() const { return m_waiting; }

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;

signals:
    void rowChanged();
    void layoutChanged();
    void expandedChanged();

private:
    using Layout = WarehouseStockCellsLayout;
    using Shown = WarehouseStockCellsShown;

    // A column, a width or a size changed: drawn again.
    template<typename T>
    void setLayout(T &field, T value)
    {
        if (field == value)
            return;
        field = value;
        update();
        emit layoutChanged();
    }

    QPointer<WarehouseStockRowItem> m_row;
    QMetaObject::Connection m_rowTexts;
    Layout m_layout;
    Shown m_shown;
    bool m_paintedAhead = false;
    bool m_waiting = false;
};
