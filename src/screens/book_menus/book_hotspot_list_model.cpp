/*
 * Holds one page's buttons as a flat list that QML views read by role name. replaceAll takes a
 * complete new list and picks the smallest update: the same ids in the same order are changed in
 * place, anything else resets the model.
 */
#include "book_hotspot_list_model.h"

BookHotspotListModel::BookHotspotListModel(QObject *parent) : QAbstractListModel(parent) {}

int BookHotspotListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BookHotspotListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const BookHotspotRow &row = m_rows.at(index.row());
    switch (role) {
    case HotspotIdRole:
        return row.id;
    case RowTextRole:
        return row.rowText;
    case DrawnXRole:
        return row.drawnX;
    case DrawnYRole:
        return row.drawnY;
    case AngleRole:
        return row.angle;
    case FillRole:
        return row.color;
    case ShownRole:
        return row.shown;
    case SelectedRole:
        return row.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> BookHotspotListModel::roleNames() const
{
    return {{HotspotIdRole, "hotspotId"}, {RowTextRole, "rowText"}, {DrawnXRole, "drawnX"}, {DrawnYRole, "drawnY"},
            {AngleRole, "angle"},         {FillRole, "fill"},       {ShownRole, "shown"},   {SelectedRole, "selected"}};
}

void BookHotspotListModel::replaceAll(QList<BookHotspotRow> rows)
{
    bool sameIds = rows.size() == m_rows.size();
    // Order counts too: ids a, b against b, a differ at index 0 and lead to a reset.
    for (qsizetype i = 0; sameIds && i < rows.size(); ++i)
        sameIds = rows.at(i).id == m_rows.at(i).id;
    if (!sameIds) {
        // The rows are swapped between the two calls so that views drop their old indexes.
        // countChanged follows even if the number of rows stayed the same.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        emit dataChanged(index(int(i)), index(int(i)));
    }
}
