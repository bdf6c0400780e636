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
