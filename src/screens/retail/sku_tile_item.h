#pragma once
// The product tile's texts, held in C++ so that a reused tile makes no script strings (see
// WarehouseStockRowItem: their characters start garbage collections while the grid pages).
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "utils/set_and_notify.h"

class SkuTileItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged REQUIRED)
    Q_PROPERTY(QString priceText READ priceText WRITE setPriceText NOTIFY priceTextChanged REQUIRED)
    Q_PROPERTY(QString stockText READ stockText WRITE setStockText NOTIFY stockTextChanged REQUIRED)
    Q_PROPERTY(QString image READ image WRITE setImage NOTIFY imageChanged REQUIRED)
    Q_PROPERTY(QString promoLabel READ promoLabel WRITE setPromoLabel NOTIFY promoLabelChanged REQUIRED)
public:
    using QQuickItem::QQuickItem;

    QString name() const { return m_name; }
    QString priceText() const { return m_priceText; }
    QString stockText() const { return m_stockText; }
    QString image() const { return m_image; }
    QString promoLabel() const { return m_promoLabel; }

    void setName(const QString &v) { setAndNotify(this, m_name, v, &SkuTileItem::nameChanged); }
    void setPriceText(const QString &v) { setAndNotify(this, m_priceText, v, &SkuTileItem::priceTextChanged); }
    void setStockText(const QString &v) { setAndNotify(this, m_stockText, v, &SkuTileItem::stockTextChanged); }
    void setImage(const QString &v) { setAndNotify(this, m_image, v, &SkuTileItem::imageChanged); }
    void setPromoLabel(const QString &v) { setAndNotify(this, m_promoLabel, v, &SkuTileItem::promoLabelChanged); }

signals:
    void nameChanged();
    void priceTextChanged();
    void stockTextChanged();
    void imageChanged();
    void promoLabelChanged();

private:
    QString m_name;
    QString m_priceText;
    QString m_stockText;
    QString m_image;
    QString m_promoLabel;
};

// The product box a tile shows until its picture is there: one shared picture of the box, drawn once
// per screen density, in place of the five rectangles it took (each one scene node that the software
// renderer walks, clips and paints on every frame the grid scrolls).
//
// A faded card fades each of its shapes on its own (where two lines cross, both show): the picture is
// drawn so, with `shapeOpacity`, for an item that stands outside the card's own opacity.
class SkuTilePlaceholder : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal shapeOpacity READ shapeOpacity WRITE setShapeOpacity NOTIFY shapeOpacityChanged)
public:
    explicit SkuTilePlaceholder(QQuickItem *parent = nullptr);

    qreal shapeOpacity() const { return m_shapeOpacity; }
    void setShapeOpacity(qreal v);

signals:
    void shapeOpacityChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    qreal m_shapeOpacity = 1;
    // The picture the node shows was drawn for another opacity or density.
    bool m_newPicture = true;
};
