/*
 * Serves a flat list of options to a view, replaced as a whole by `replaceAll`, and finds the
 * option that belongs to a value.
 */
#include "search_pick_list_model.h"

std::optional<SearchPickOption> searchPickChosen(const QList<SearchPickOption> &options,
                                                 const std::optional<QString> &current)
{
    // No value differs from an empty one: "" goes on to the search and can match a "none" entry.
    if (!current)
        return std::nullopt;
    for (const auto &option : options) {
        if (option.value == *current)
            return option;
    }
    return std::nullopt;
}

// A valid parent is a row, and rows of a flat list have no children.
int SearchPickListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant SearchPickListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SearchPickOption &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return row.label;
    case ValueRole:
        return row.value;
    case CurrentRole:
        return m_current.has_value() && row.value == *m_current;
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchPickListModel::roleNames() const
{
    return {{LabelRole, "label"}, {ValueRole, "value"}, {CurrentRole, "current"}};
}

void SearchPickListModel::replaceAll(QList<SearchPickOption> rows, std::optional<QString> current)
{
    // The old size is read before the move. Replacing 5 rows by 5 others resets the model without
    // `countChanged`.
    const int before = int(m_rows.size());
    beginResetModel();
    m_rows = std::move(rows);
    m_current = std::move(current);
    endResetModel();
    if (before != m_rows.size())
        emit countChanged();
}
