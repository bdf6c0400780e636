/*
 * Serves a list of table chips to QML views through named roles and keeps it in step with the list
 * handed to sync(). That call compares table ids position by position: a different sequence resets
 * the whole model, while the same sequence only signals the rows whose chip differs. retranslate()
 * announces the seats role again, the one text that goes through t().
 */
#include "floor_chip_list_model.h"

#include "l10n.h"

int FloorChipListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant FloorChipListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Chip &c = m_rows.at(index.row());
    switch (role) {
    case TableIdRole:
        return c.tableId;
    case CodeRole:
        return c.code;
    case SeatsTextRole:
        return QString::number(c.seats) + u' ' + t(QStringLiteral("chỗ"));
    case CellXRole:
        return c.x;
    case CellYRole:
        return c.y;
    default:
        return {};
    }
}

QHash<int, QByteArray> FloorChipListModel::roleNames() const
{
    return {{TableIdRole, "tableId"}, {CodeRole, "code"}, {SeatsTextRole, "seatsText"}, {CellXRole, "cellX"},
            {CellYRole, "cellY"}};
}

int FloorChipListModel::rowOf(const QString &tableId) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).tableId == tableId)
            return i;
    }
    return -1;
}

void FloorChipListModel::sync(const QList<Chip> &chips)
{
    bool sameRows = chips.size() == m_rows.size();
    for (int i = 0; sameRows && i < chips.size(); ++i)
        sameRows = chips.at(i).tableId == m_rows.at(i).tableId;
    if (!sameRows) {
        // Taken before m_rows is overwritten. A mere reorder resets the model without
        // countChanged().
        const bool countChanges = chips.size() != m_rows.size();
        beginResetModel();
        m_rows = chips;
        endResetModel();
        if (countChanges)
            emit countChanged();
        return;
    }
    for (int i = 0; i < chips.size(); ++i) {
        if (chips.at(i) == m_rows.at(i))
            continue;
        // The row is stored before the signal, because views call data() in answer to it.
        m_rows[i] = chips.at(i);
        emit dataChanged(index(i), index(i));
    }
}

void FloorChipListModel::retranslate()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SeatsTextRole});
}
