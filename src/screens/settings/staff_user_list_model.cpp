/*
 * Serves staff account maps to a QML list as finished texts and flags. The rows, the server
 * address and the store's roles are swapped together in one model reset, and data() derives each
 * value from them on request, so no formatted copy has to be kept in step. Both data() and
 * account() check the row number before they use it.
 */
#include "staff_user_list_model.h"

#include "staff_rules.h"
#include "utils/settings_value_utils.h"

namespace {
// Gives a null Json for a row that is not a map or lacks the key, so at() is only called for a key
// that is there.
Json staffField(const Json &row, const char *key)
{
    return row.is_object() && row.contains(key) ? row.at(key) : Json();
}
} // namespace

StaffUserListModel::StaffUserListModel(QObject *parent) : QAbstractListModel(parent) {}

int StaffUserListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and giving it a count would make each row
    // look like a parent of all the others.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StaffUserListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Json &row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return asText(staffField(row, "id"));
    case NameRole:
        return asText(staffField(row, "name"));
    case UsernameRole:
        return QStringLiteral("@") + asText(staffField(row, "username"));
    case LetterRole:
        return StaffRules::avatarLetter(asText(staffField(row, "name")));
    case AvatarUrlRole:
        return StaffRules::assetUrl(asText(staffField(row, "avatar")), m_baseUrl);
    case RoleLabelRole:
        return StaffRules::roleLabel(asText(staffField(row, "role")), m_roles);
    case ActiveRole:
        return asFlag(staffField(row, "active"));
    case CustomizedRole:
        return asFlag(staffField(row, "customized"));
    case DeletableRole:
        return asText(staffField(row, "role")) != QLatin1String("owner");
    default:
        return {};
    }
}

QHash<int, QByteArray> StaffUserListModel::roleNames() const
{
    return {{IdRole, "userId"},           {NameRole, "name"},         {UsernameRole, "username"},
            {LetterRole, "letter"},       {AvatarUrlRole, "avatarUrl"}, {RoleLabelRole, "roleLabel"},
            {ActiveRole, "active"},       {CustomizedRole, "customized"}, {DeletableRole, "deletable"}};
}

void StaffUserListModel::replaceAll(QList<Json> rows, QString baseUrl, QList<Json> roles)
{
    // The address and roles change inside the reset too, because avatar URLs and role labels
    // depend on them even where a row is unchanged.
    beginResetModel();
    m_rows = std::move(rows);
    m_baseUrl = std::move(baseUrl);
    m_roles = std::move(roles);
    endResetModel();
}

std::optional<Json> StaffUserListModel::account(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows.at(row);
}
