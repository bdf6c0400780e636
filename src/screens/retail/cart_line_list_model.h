#pragma once
// The lines of the current sale tab, as the cart pane lists them.
#include "models/retail_models.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class CartLineListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the retail screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        QtyRole,
        // "Lot L-2410" when the line has a lot, else "".
        LotTextRole,
        AmountTextRole,
        SkuIdRole,
    };

    explicit CartLineListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void replaceAll(const QList<CartLine> &rows, const QList<StockLot> &lots);
    void updateRow(int row, const CartLine &line);

signals:
    void countChanged();

private:
    QList<CartLine> m_lines;
    QList<StockLot> m_lots;
};
