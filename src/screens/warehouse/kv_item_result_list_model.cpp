/*
 * Serves rows of ready-made texts to QML by role name and replaces them as a whole.
 */
#include "kv_item_result_list_model.h"

QVariant KvItemResultListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case CodeRole:
        return row.code;
    case NameRole:
        return row.name;
    case StockRole:
        return row.stock;
    case UnitRole:
        return row.unit;
    default:
        return {};
    }
}

QHash<int, QByteArray> KvItemResultListModel::roleNames() const
{
    return {{CodeRole, "code"}, {NameRole, "name"}, {StockRole, "stock"}, {UnitRole, "unit"}};
}

void KvItemResultListModel::replaceAll(QList<Row> rows)
{
    // The swap has to lie between the two reset calls: views then drop their old indexes and read
    // the rows again.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}
