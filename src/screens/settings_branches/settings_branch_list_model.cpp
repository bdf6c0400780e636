/*
 * Keeps each branch as its JSON document and works out the display values per role when a view
 * asks. The same rows serve the edit sheet, which gets the full document through branch().
 */
#include "settings_branch_list_model.h"

#include "settings_branches_rules.h"
#include "utils/settings_value_utils.h"

SettingsBranchListModel::SettingsBranchListModel(QObject *parent) : QAbstractListModel(parent) {}

int SettingsBranchListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: Qt asks with a valid parent for the children of a row, and a row has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SettingsBranchListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Json &row = m_rows.at(index.row());
    switch (role) {
    case TitleRole:
        return BranchRules::titleLine(row);
    case AddressRole:
        return BranchRules::field(row, "address");
    case FnbRole:
        return BranchRules::moduleOn(row, "fnb");
    case RetailRole:
        return BranchRules::moduleOn(row, "retail");
    case KdsRole:
        return BranchRules::moduleOn(row, "kds");
    case OpenRole:
        // A branch without the flag is passed on as null and so shows as not open.
        return asFlag(row.contains("active") ? row.at("active") : Json());
    default:
        return {};
    }
}

QHash<int, QByteArray> SettingsBranchListModel::roleNames() const
{
    return {{TitleRole, "title"}, {AddressRole, "address"}, {FnbRole, "fnb"},
            {RetailRole, "retail"}, {KdsRole, "kds"},       {OpenRole, "open"}};
}

void SettingsBranchListModel::replaceAll(QList<Json> rows)
{
    // The swap has to sit between these two calls, since views drop their old indexes on a reset.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

std::optional<Json> SettingsBranchListModel::branch(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows.at(row);
}
