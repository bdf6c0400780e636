#pragma once
// The stock table's rows: the items of the last load, of which the search and filters show some.
// A row's cells are made the first time its row is shown and kept until the next load or language:
// a large shop's table shows a screenful of tens of thousands, so neither a key nor a load makes
// them all.
#include "utils/json.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class WarehouseStockListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the warehouse screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // The keys of whStockRow(), "image" as an address on the server.
    enum Role {
        IdRole = Qt::UserRole,
        CodeRole,
        NameRole,
        BarcodeRole,
        BrandRole,
        PreTaxTextRole,
        VatTextRole,
        PriceTextRole,
        StockTextRole,
        CreatedTextRole,
        LowRole,
        EmojiRole,
        ImageRole,
        OutRole,
    };
    explicit WarehouseStockListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // New items (a load, or the texts in another language) and the positions of those shown.
    void setItems(QList<Json> items, QString serverUrl, QList<int> shown);
    // The rows shown: positions in the items, in order (another search or filter).
    void show(QList<int> positions);
    int count() const { return int(m_shown.size()); }

signals:
    void countChanged();
    // show() gave other rows: the view goes back to the first.
    void shownAnew();

private:
    QList<Json> m_items;
    QString m_serverUrl;
    QList<int> m_shown;
    // Per item, its cells in role order once made.
    mutable QList<QList<QVariant>> m_cells;
};
