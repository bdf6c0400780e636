/*
 * Serves the channel rows to a view by role and takes in freshly built rows with the least
 * disturbance: a list with the same keys in the same order is patched row by row, and anything
 * else resets the model.
 */
#include "integration_channel_list_model.h"

int IntegrationChannelListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant IntegrationChannelListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const IntegrationChannelRow &r = m_rows.at(index.row());
    switch (role) {
    case KeyRole: return r.key;
    case NameRole: return r.name;
    case EmojiRole: return r.emoji;
    case LogoRole: return r.logo;
    case ConnectedRole: return r.connected;
    case SelectedRole: return r.selected;
    default: return {};
    }
}

QHash<int, QByteArray> IntegrationChannelListModel::roleNames() const
{
    return {{KeyRole, "key"},     {NameRole, "name"},           {EmojiRole, "emoji"},
            {LogoRole, "logo"},   {ConnectedRole, "connected"}, {SelectedRole, "selected"}};
}

void IntegrationChannelListModel::replaceAll(QList<IntegrationChannelRow> rows)
{
    bool sameKeys = rows.size() == m_rows.size();
    // Stops at the first differing key. With unequal sizes sameKeys starts false, so m_rows is not
    // read past its end.
    for (qsizetype i = 0; sameKeys && i < rows.size(); ++i)
        sameKeys = rows[i].key == m_rows[i].key;
    if (!sameKeys) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Equality covers each field of the row, so moving the selection touches two rows: the one
        // left and the one entered.
        if (rows[i] == m_rows[i])
            continue;
        m_rows[i] = rows[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
}
