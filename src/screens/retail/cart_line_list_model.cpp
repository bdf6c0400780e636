#include "cart_line_list_model.h"

#include "utils/fmt.h"

CartLineListModel::CartLineListModel(QObject *parent) : QAbstractListModel(parent) {}

int CartLineListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_lines.size()); }

QVariant CartLineListModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= m_lines.size())
        return {};
    const CartLine &line = m_lines[index.row()];
    switch (role) {
    case NameRole:
        return line.sku.name;
    case QtyRole:
        return line.qty;
    case LotTextRole:
        if (line.lotId) {
            for (const StockLot &lot : m_lots) {
                if (lot.id == *line.lotId && !lot.lotNo.isEmpty())
                    return QStringLiteral("Lot ") + lot.lotNo;
            }
        }
        return QString();
    case AmountTextRole:
        return Fmt::money(line.sku.price.toDouble() * double(line.qty));
    case SkuIdRole:
        return line.sku.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> CartLineListModel::roleNames() const
{
    return {{NameRole, "name"}, {QtyRole, "qty"}, {LotTextRole, "lotText"}, {AmountTextRole, "amountText"},
            {SkuIdRole, "skuId"}};
}

void CartLineListModel::replaceAll(const QList<CartLine> &rows, const QList<StockLot> &lots)
{
    const bool countChanges = rows.size() != m_lines.size();
    beginResetModel();
    m_lines = rows;
    m_lots = lots;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void CartLineListModel::updateRow(int row, const CartLine &line)
{
    if (row < 0 || row > m_lines.size())
        return;
    if (row == m_lines.size()) {
        beginInsertRows({}, row, row);
        m_lines.append(line);
        endInsertRows();
        emit countChanged();
        return;
    }
    m_lines[row] = line;
    emit dataChanged(index(row), index(row));
}
