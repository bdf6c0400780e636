#pragma once
// A return tab of the retail counter: the rows of a paid bill that can still be returned, the refund
// they make, and the list the return panel shows. A row is a map (the tab keeps it as it is):
// "order_item_id", "name", "sku_id", "code", "image", "unit_price", "gross_amount",
// "promotion_amount", "net_amount", "net_unit_price", "unit_refunds", "sold", "returned", "qty",
// "disposition".
#include "utils/json.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace RetailReturns {

// Units already returned per order item id: the "qty" of every entry in every past return's "items"
// list (an entry without an id counts under "").
QHash<QString, qint64> returnedCounts(const Json &pastReturns);
// The rows of the bill's lines in bill order; a line without an order item id, or with nothing left
// to return, has none. `pictures`: SKU id -> picture of the loaded SKUs.
QList<Json> rows(const QList<Json> &billLines, const QHash<QString, qint64> &returned,
                 const QHash<QString, QString> &pictures);
// The refund of a row's chosen units: the first "qty" entries of "unit_refunds" when it has any (the
// bill priced each unit), otherwise "qty" x "net_unit_price".
qint64 refund(const Json &row);
qint64 total(const QList<Json> &rows);
// {"order_item_id", "qty", "disposition"} of each row with units chosen, in row order; a row without
// a SKU id always goes back as "restock".
Json items(const QList<Json> &rows);
// Units still returnable.
qint64 left(const Json &row);
// A return the server recorded, laid onto the rows: its units count as returned (their refunds leave
// the row's list, first ones first), the choices go back to none, rows with nothing left go.
QList<Json> afterRecorded(QList<Json> rows, const Json &recorded);

} // namespace RetailReturns

class RetailReturnListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the retail screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        // "SP-01 · Giá gốc 30.000đ"
        PriceTextRole,
        // "Khuyến mãi -5.000đ · Thực hoàn 25.000đ"; "" without a promotion.
        PromoTextRole,
        // "Đã bán 5 · Đã trả 2 · Còn 3"
        CountTextRole,
        QtyRole,
        CanDecreaseRole,
        CanIncreaseRole,
        // Only stock items choose between back into stock and damaged.
        HasSkuRole,
        DamagedRole,
        // The picture's address, "" for the placeholder.
        ImageRole,
    };
    Q_ENUM(Role)

    explicit RetailReturnListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setServerUrl(const QString &url) { m_serverUrl = url; }
    // The same rows with other choices update in place (a list that scrolls keeps its place); other
    // rows replace the list.
    void show(const QList<Json> &rows);
    // The language changed.
    void refreshTexts();

signals:
    void countChanged();

private:
    QList<Json> m_rows;
    QString m_serverUrl;
};
