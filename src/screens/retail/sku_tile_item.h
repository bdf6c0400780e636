#pragma once
// The product tile's texts, held in C++. A text declared in QML lives in the script heap: every tile
// the grid reuses would make new script strings, and their characters (counted by the engine) start
// garbage collections while the grid pages. Held here, the model's strings are shared as they are
// and the tile's compiled bindings read them without the script heap.
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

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

    void setName(const QString &v) { set(m_name, v, &SkuTileItem::nameChanged); }
    void setPriceText(const QString &v) { set(m_priceText, v, &SkuTileItem::priceTextChanged); }
    void setStockText(const QString &v) { set(m_stockText, v, &SkuTileItem::stockTextChanged); }
    void setImage(const QString &v) { set(m_image, v, &SkuTileItem::imageChanged); }
    void setPromoLabel(const QString &v) { set(m_promoLabel, v, &SkuTileItem::promoLabelChanged); }

signals:
    void nameChanged();
    void priceTextChanged();
    void stockTextChanged();
    void imageChanged();
    void promoLabelChanged();

private:
    void set(QString &field, const QString &value, void (SkuTileItem::*changed)())
    {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    }

    QString m_name;
    QString m_priceText;
    QString m_stockText;
    QString m_image;
    QString m_promoLabel;
};
