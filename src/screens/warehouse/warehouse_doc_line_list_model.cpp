/*
 * Shows the views a window onto the form's lines: the first m_rows entries of a vector this model
 * refers to but does not own. The window grows at its tail, through appended or showMore, and
 * shrinks when the owner erases a shown line between removing and removed. Cell values are read
 * from the line when a view asks for them.
 */
#include "warehouse_doc_line_list_model.h"

#include "models/kv_doc_line.h"
#include "utils/fmt.h"

#include <algorithm>

QVariant WarehouseDocLineListModel::data(const QModelIndex &index, int role) const
{
    // Between the owner's erase and removed() m_rows can be one more than the vector holds, so the
    // row is checked against both.
    if (!index.isValid() || index.row() >= m_rows || size_t(index.row()) >= m_lines.size())
        return {};
    const KvDocLine &line = *m_lines[size_t(index.row())];
    switch (role) {
    case CodeRole:
        return line.code();
    case NameRole:
        return line.name();
    case UnitRole:
        return line.selectedUnit();
    case StockTextRole:
        return Fmt::int0(line.stock().toDouble());
    case QtyRole:
        return QVariant::fromValue<QObject *>(line.qty());
    case OverRole:
        // Stock is kept in base units: a line of 5 cartons of 24 is 120 against it.
        return line.baseQty().value_or(JsonNumber(0)).toDouble() > line.stock().toDouble();
    default:
        return {};
    }
}

QHash<int, QByteArray> WarehouseDocLineListModel::roleNames() const
{
    return {{CodeRole, "code"}, {NameRole, "name"}, {UnitRole, "unit"}, {StockTextRole, "stockText"},
            {QtyRole, "qty"},   {OverRole, "over"}};
}

void WarehouseDocLineListModel::appended()
{
    const int total = int(m_lines.size());
    if (total <= m_rows)
        return;
    // Both ends are inclusive: with 3 rows shown and 10 lines held, rows 3 to 9 are announced.
    beginInsertRows({}, m_rows, total - 1);
    m_rows = total;
    endInsertRows();
}

void WarehouseDocLineListModel::showMore(int rows)
{
    rows = std::min(rows, hiddenCount());
    if (rows <= 0)
        return;
    beginInsertRows({}, m_rows, m_rows + rows - 1);
    m_rows += rows;
    endInsertRows();
}

void WarehouseDocLineListModel::removing(int row)
{
    // A hidden line goes without the views hearing of it.
    m_removingShown = row < m_rows;
    if (m_removingShown)
        beginRemoveRows({}, row, row);
}

void WarehouseDocLineListModel::removed()
{
    if (!m_removingShown)
        return;
    --m_rows;
    endRemoveRows();
}

void WarehouseDocLineListModel::quantitiesChanged()
{
    if (m_rows > 0)
        emit dataChanged(index(0), index(m_rows - 1), {OverRole});
}
