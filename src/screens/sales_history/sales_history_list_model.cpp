/*
 * Serves the loaded bills to the view as a flat list. Each role is worked out from the stored JSON
 * at the moment it is read, mostly through SalesHistoryRules, so no text is cached and a
 * dataChanged is enough to redraw. The selected id is held apart from the rows and survives both
 * replaceAll and append.
 */
#include "sales_history_list_model.h"

#include "sales_history_rules.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

using R = SalesHistoryRules;

SalesHistoryListModel::SalesHistoryListModel(QObject *parent) : QAbstractListModel(parent) {}

int SalesHistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SalesHistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Json &row = m_rows.at(index.row());
    switch (role) {
    case BillIdRole:
        return R::s(at(row, "id"));
    case NumberRole:
        return R::rowNumber(row);
    case TotalRole:
        return Fmt::money(R::n(at(row, "total")));
    case ChannelRole:
        return R::s(at(row, "channel_label"));
    case DateRole:
        return R::dateOf(row);
    case ItemsLineRole:
        return R::rowItemsLine(row);
    case BadgesRole:
        return R::rowBadges(row);
    case SelectedRole:
        return !m_selectedId.isEmpty() && R::s(at(row, "id")) == m_selectedId;
    default:
        return {};
    }
}

QHash<int, QByteArray> SalesHistoryListModel::roleNames() const
{
    return {{BillIdRole, "billId"},     {NumberRole, "number"},       {TotalRole, "total"},
            {ChannelRole, "channel"},   {DateRole, "dateText"},       {ItemsLineRole, "itemsLine"},
            {BadgesRole, "badges"},     {SelectedRole, "selected"}};
}

void SalesHistoryListModel::replaceAll(const QList<Json> &rows)
{
    // Compared before m_rows is overwritten; a reload that brings the same number of bills resets
    // the rows without announcing a new count.
    const bool sizeChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    if (sizeChanges)
        emit countChanged();
}

void SalesHistoryListModel::append(const QList<Json> &rows)
{
    // An empty page must stop here: the last row passed below is inclusive, so it would fall
    // before the first. With 200 rows held and 200 more, the range is 200 to 399.
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows.append(rows);
    endInsertRows();
    emit countChanged();
}

void SalesHistoryListModel::setSelectedId(const QString &id)
{
    if (id == m_selectedId)
        return;
    m_selectedId = id;
    // The row is not looked up: the whole range is announced, but for SelectedRole alone, so both
    // the old and the new selection repaint.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
}

void SalesHistoryListModel::refreshTexts()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}
