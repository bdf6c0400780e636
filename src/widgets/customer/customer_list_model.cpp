/*
 * Serves customers to a view as a flat list, where replaceAll() resets the whole model and
 * setSelectedId() keeps the rows and refreshes just their selected mark.
 */
#include "customer_list_model.h"

int CustomerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CustomerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RetailCustomer &c = m_rows.at(index.row());
    switch (role) {
    case TitleRole:
        return c.title();
    case SubtitleRole: {
        const QString subtitle = c.subtitle();
        return subtitle.isEmpty() ? QStringLiteral("—") : subtitle;
    }
    case SelectedRole:
        return m_selectedId.has_value() && *m_selectedId == c.id;
    case IdRole:
        return c.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> CustomerListModel::roleNames() const
{
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {SelectedRole, "selected"}, {IdRole, "customerId"}};
}

void CustomerListModel::replaceAll(QList<RetailCustomer> rows)
{
    // Compared before the move replaces m_rows; swapping three rows for three others emits no
    // countChanged.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void CustomerListModel::setSelectedId(std::optional<QString> id)
{
    m_selectedId = std::move(id);
    // With no rows the last index would be row -1, so an empty model signals nothing; the id is
    // kept for rows that come later.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
}
