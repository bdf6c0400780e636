/*
 * Presents grouped tables as a flat list model, one row per group, with the group's tables packed
 * into a list of maps under a single role. The maps and their seat texts are built each time
 * data() is asked, while the titles arrive already translated, so a language change needs a fresh
 * replaceAll().
 */
#include "table_group_list_model.h"

#include "l10n.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"

#include <QVariantMap>

// A valid parent asks for the children of a row, and rows of a flat list have none.
int TableGroupListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_groups.size()); }

QVariant TableGroupListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_groups.size())
        return {};
    const FloorPlanRules::TableGroup &g = m_groups.at(index.row());
    switch (role) {
    case TitleRole:
        return g.title;
    case TableCountRole:
        return int(g.tables.size());
    case TablesRole: {
        QVariantList out;
        for (const Json &table : g.tables) {
            const int seats = FloorPlanRules::seatsShown(table);
            out.append(QVariantMap{
                {QStringLiteral("tableId"), FloorPlanRules::idText(table, "id")},
                {QStringLiteral("code"), FloorPlanRules::idText(table, "code")},
                {QStringLiteral("seats"), seats},
                {QStringLiteral("seatsText"), QString::number(seats) + u' ' + t(QStringLiteral("chỗ"))},
                // The list's cards write the stored value with the untranslated unit, as the tills print it.
                {QStringLiteral("storedSeatsText"), asText(at(table, "seats")) + QStringLiteral(" chỗ")},
            });
        }
        return out;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> TableGroupListModel::roleNames() const
{
    return {{TitleRole, "title"}, {TableCountRole, "tableCount"}, {TablesRole, "tables"}};
}

void TableGroupListModel::replaceAll(const QList<FloorPlanRules::TableGroup> &groups)
{
    // The sizes are compared before the old groups are overwritten, and the signal waits until the
    // reset has ended, so listeners read the new count.
    const bool countChanges = groups.size() != m_groups.size();
    beginResetModel();
    m_groups = groups;
    endResetModel();
    if (countChanges)
        emit countChanged();
}
