#pragma once
// The stock row's texts, held in C++. A text declared in QML lives in the script heap: every row the
// list reuses would make a dozen new script strings, and their characters (counted by the engine)
// start a garbage collection every few dozen frames while the list pages. Held here, the model's
// strings are shared as they are and the row's compiled bindings read them without the script heap.
// The texts that the row's cells draw (warehouse_stock_row_cells.h) also tell them to draw again.
// The item's picture over its tile is made only while the row shows an item that has one: most
// items have none, and every item in a row is a node that each frame of a paged list walks.
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "utils/set_and_notify.h"

class WarehouseStockRowItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString id READ id WRITE setId NOTIFY idChanged REQUIRED)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged REQUIRED)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged REQUIRED)
    Q_PROPERTY(QString barcode READ barcode WRITE setBarcode NOTIFY barcodeChanged REQUIRED)
    Q_PROPERTY(QString brand READ brand WRITE setBrand NOTIFY brandChanged REQUIRED)
    Q_PROPERTY(QString preTaxText READ preTaxText WRITE setPreTaxText NOTIFY preTaxTextChanged REQUIRED)
    Q_PROPERTY(QString vatText READ vatText WRITE setVatText NOTIFY vatTextChanged REQUIRED)
    Q_PROPERTY(QString priceText READ priceText WRITE setPriceText NOTIFY priceTextChanged REQUIRED)
    Q_PROPERTY(QString stockText READ stockText WRITE setStockText NOTIFY stockTextChanged REQUIRED)
    Q_PROPERTY(QString createdText READ createdText WRITE setCreatedText NOTIFY createdTextChanged REQUIRED)
    Q_PROPERTY(QString emoji READ emoji WRITE setEmoji NOTIFY emojiChanged REQUIRED)
    Q_PROPERTY(QString image READ image WRITE setImage NOTIFY imageChanged REQUIRED)
    Q_PROPERTY(bool low READ low WRITE setLow NOTIFY lowChanged REQUIRED)
    Q_PROPERTY(bool out READ out WRITE setOut NOTIFY outChanged REQUIRED)
    // What makes the item's picture; made in the row while `image` is set, and let go when it is not.
    Q_PROPERTY(QQmlComponent *picture READ picture WRITE setPicture NOTIFY pictureChanged FINAL)
public:
    using QQuickItem::QQuickItem;

    QString id() const { return m_id; }
    QString code() const { return m_code; }
    QString name() const { return m_name; }
    QString barcode() const { return m_barcode; }
    QString brand() const { return m_brand; }
    QString preTaxText() const { return m_preTaxText; }
    QString vatText() const { return m_vatText; }
    QString priceText() const { return m_priceText; }
    QString stockText() const { return m_stockText; }
    QString createdText() const { return m_createdText; }
    QString emoji() const { return m_emoji; }
    QString image() const { return m_image; }
    bool low() const { return m_low; }
    bool out() const { return m_out; }
    QQmlComponent *picture() const { return m_picture; }

    void setId(const QString &v) { setAndNotify(this, m_id, v, &WarehouseStockRowItem::idChanged); }
    void setCode(const QString &v) { setCell(m_code, v, &WarehouseStockRowItem::codeChanged); }
    void setName(const QString &v) { setCell(m_name, v, &WarehouseStockRowItem::nameChanged); }
    void setBarcode(const QString &v) { setCell(m_barcode, v, &WarehouseStockRowItem::barcodeChanged); }
    void setBrand(const QString &v) { setCell(m_brand, v, &WarehouseStockRowItem::brandChanged); }
    void setPreTaxText(const QString &v) { setCell(m_preTaxText, v, &WarehouseStockRowItem::preTaxTextChanged); }
    void setVatText(const QString &v) { setCell(m_vatText, v, &WarehouseStockRowItem::vatTextChanged); }
    void setPriceText(const QString &v) { setCell(m_priceText, v, &WarehouseStockRowItem::priceTextChanged); }
    void setStockText(const QString &v) { setCell(m_stockText, v, &WarehouseStockRowItem::stockTextChanged); }
    void setCreatedText(const QString &v) { setCell(m_createdText, v, &WarehouseStockRowItem::createdTextChanged); }
    void setEmoji(const QString &v) { setCell(m_emoji, v, &WarehouseStockRowItem::emojiChanged); }
    void setImage(const QString &v)
    {
        if (m_image == v)
            return;
        m_image = v;
        emit imageChanged();
        makePicture();
    }
    void setLow(bool v) { setCell(m_low, v, &WarehouseStockRowItem::lowChanged); }
    void setOut(bool v) { setCell(m_out, v, &WarehouseStockRowItem::outChanged); }
    void setPicture(QQmlComponent *v)
    {
        if (m_picture == v)
            return;
        m_picture = v;
        emit pictureChanged();
        makePicture();
    }

signals:
    void idChanged();
    void codeChanged();
    void nameChanged();
    void barcodeChanged();
    void brandChanged();
    void preTaxTextChanged();
    void vatTextChanged();
    void priceTextChanged();
    void stockTextChanged();
    void createdTextChanged();
    void emojiChanged();
    void imageChanged();
    void lowChanged();
    void outChanged();
    void pictureChanged();
    // Any text or sign that the cells draw.
    void cellsChanged();

protected:
    void componentComplete() override
    {
        QQuickItem::componentComplete();
        makePicture();
    }

private:
    // The picture's item while the row's item has a picture, over the row's cells; none otherwise.
    // Let go as a loader lets go of its item: hidden at once, deleted once the event that changed
    // the row is over.
    void makePicture()
    {
        if (!isComponentComplete())
            return;
        const bool wanted = m_picture && !m_image.isEmpty();
        if (wanted == bool(m_pictureItem))
            return;
        if (!wanted) {
            m_pictureItem->setVisible(false);
            m_pictureItem->setParentItem(nullptr);
            m_pictureItem->deleteLater();
            m_pictureItem = nullptr;
            return;
        }
        QObject *made = m_picture->beginCreate(m_picture->creationContext());
        m_pictureItem = qobject_cast<QQuickItem *>(made);
        if (m_pictureItem) {
            m_pictureItem->setParent(this);
            m_pictureItem->setParentItem(this);
        }
        m_picture->completeCreate();
        if (!m_pictureItem)
            delete made;
    }

    template <class T>
    void setCell(T &field, const T &value, void (WarehouseStockRowItem::*changed)())
    {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
        emit cellsChanged();
    }

    QString m_id;
    QString m_code;
    QString m_name;
    QString m_barcode;
    QString m_brand;
    QString m_preTaxText;
    QString m_vatText;
    QString m_priceText;
    QString m_stockText;
    QString m_createdText;
    QString m_emoji;
    QString m_image;
    bool m_low = false;
    bool m_out = false;
    QPointer<QQmlComponent> m_picture;
    QPointer<QQuickItem> m_pictureItem;
};
