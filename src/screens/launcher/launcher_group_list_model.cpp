/*
 * Serves the launcher's groups as rows, with a group's tiles packed into one nested list instead
 * of a second model. The tile maps are built on each read, with label and icon asked from
 * ModuleLauncher at that moment, while the title is stored text. Content changes only through
 * replaceAll, which resets the whole model.
 */
#include "launcher_group_list_model.h"

#include <QVariantMap>

int LauncherGroupListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

QVariant LauncherGroupListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_groups.size())
        return {};
    const LauncherGroup &g = m_groups.at(index.row());
    switch (role) {
    case KeyRole:
        return g.group.key;
    case TitleRole:
        return g.title;
    case TilesRole: {
        QVariantList tiles;
        for (const AppModule &m : g.tiles) {
            QVariantMap tile;
            tile.insert(QStringLiteral("key"), m.key);
            tile.insert(QStringLiteral("label"), ModuleLauncher::moduleLabel(m));
            tile.insert(QStringLiteral("icon"), ModuleLauncher::moduleIcon(m));
            tiles.append(tile);
        }
        return tiles;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> LauncherGroupListModel::roleNames() const
{
    return {{KeyRole, "key"}, {TitleRole, "title"}, {TilesRole, "tiles"}};
}

void LauncherGroupListModel::replaceAll(QList<LauncherGroup> groups)
{
    // Compared before the move below, after which the size of groups can no longer be relied on.
    const bool countChanges = groups.size() != m_groups.size();
    beginResetModel();
    m_groups = std::move(groups);
    endResetModel();
    if (countChanges)
        emit countChanged();
}
