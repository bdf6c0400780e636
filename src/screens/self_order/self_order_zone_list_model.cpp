/*
 * Presents the zones' sections to the view as a flat list, one row per zone, with the tables of a
 * zone packed into lists of maps. The cells are built anew whenever a role is read, so nothing
 * derived from them is stored. replaceAll() takes a new load, and refreshTexts() makes the view
 * read the table cells again after a language change.
 */
#include "self_order_zone_list_model.h"

namespace {

QVariantMap tableCell(const SoTableModel &table)
{
    return {{QStringLiteral("id"), table.id},
            {QStringLiteral("name"), table.name},
            {QStringLiteral("statusText"), SelfOrderTableLayout::statusText(table.status)},
            {QStringLiteral("busy"), SelfOrderTableLayout::isBusy(table.status)},
            {QStringLiteral("calling"), table.status == u"calling"}};
}

} // namespace

int SelfOrderZoneListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant SelfOrderZoneListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const auto &row = m_rows[index.row()];
    switch (role) {
    case ZoneIdRole:
        return row.zone.id;
    case HeadingRole:
        return row.zone.name.toUpper();
    case PlacedRole: {
        QVariantList out;
        // A placed table's cell is the loose one plus its grid position, so both kinds share
        // tableCell().
        for (const auto &p : row.placed) {
            QVariantMap cell = tableCell(p.table);
            cell.insert(QStringLiteral("column"), p.column);
            cell.insert(QStringLiteral("row"), p.row);
            out.append(cell);
        }
        return out;
    }
    case LooseRole: {
        QVariantList out;
        for (const auto &table : row.loose)
            out.append(tableCell(table));
        return out;
    }
    case FloorRowsRole:
        return row.floorRows;
    case EmptyRole:
        return row.placed.isEmpty() && row.loose.isEmpty();
    }
    return {};
}

QHash<int, QByteArray> SelfOrderZoneListModel::roleNames() const
{
    return {{ZoneIdRole, "zoneId"}, {HeadingRole, "heading"},     {PlacedRole, "placed"},
            {LooseRole, "loose"},   {FloorRowsRole, "floorRows"}, {EmptyRole, "empty"}};
}

void SelfOrderZoneListModel::replaceAll(QList<SelfOrderTableLayout::Section> rows)
{
    // A reload of the same zones changes the rows in place, so the list keeps where it was scrolled to.
    const bool sameZones = rows.size() == m_rows.size()
        && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                      [](const auto &a, const auto &b) { return a.zone.id == b.zone.id && a.zone.name == b.zone.name; });
    // Ids and names must match in the same order: a renamed, added or moved zone resets the list.
    // Two empty lists also compare equal, but have no first or last row to signal, so they take
    // the reset.
    if (sameZones && !rows.isEmpty()) {
        m_rows = std::move(rows);
        // No roles are named, which tells the view that all of them may have changed.
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// statusText is worked out in tableCell() at each read, so the rows stay untouched and only the
// two roles carrying it are announced.
void SelfOrderZoneListModel::refreshTexts()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {PlacedRole, LooseRole});
}
