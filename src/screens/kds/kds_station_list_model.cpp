/*
 * Keeps one row per station that KdsRules lists; the constructor fills the rows and nothing adds
 * or removes one later, so views get dataChanged alone, with no inserts or resets. Counts arrive
 * through recount, the highlight through setSelected and labels through refreshTexts. Each updates
 * the stored state first and then signals just the roles that depend on it, because a view may
 * call data() again at once.
 */
#include "kds_station_list_model.h"

#include "l10n.h"

KdsStationListModel::KdsStationListModel(QObject *parent) : QAbstractListModel(parent)
{
    for (const KdsRules::Station &s : KdsRules::stations())
        m_rows.append({s, {}});
}

int KdsStationListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant KdsStationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KeyRole:
        return row.station.key;
    case LabelRole:
        return row.station.label;
    case SelectedRole:
        // Selection is derived from the key, not stored per row, so a key that matches no station
        // leaves every row unselected.
        return row.station.key == m_selected;
    case ActiveCountRole:
        return row.counts.active;
    case LateCountRole:
        return row.counts.late;
    case LateTextRole:
        return row.counts.late > 0 ? t(QStringLiteral("%1 trễ")).arg(row.counts.late) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> KdsStationListModel::roleNames() const
{
    return {{KeyRole, "key"},           {LabelRole, "label"},         {SelectedRole, "selected"},
            {ActiveCountRole, "activeCount"}, {LateCountRole, "lateCount"}, {LateTextRole, "lateText"}};
}

KdsRules::Counts KdsStationListModel::countsOf(const QString &key) const
{
    for (const Row &row : m_rows) {
        if (row.station.key == key)
            return row.counts;
    }
    // An unknown key gives default counts, not an error.
    return {};
}

void KdsStationListModel::recount(const QList<KdsTicket> &tickets, const QDateTime &now)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const KdsRules::Counts counts = KdsRules::countsFor(tickets, m_rows[i].station.key, now);
        // Rows whose numbers stand still send no signal, so a tick costs the view nothing. Going
        // from 4 active and 1 late to 4 and 2 does signal.
        if (counts.active == m_rows[i].counts.active && counts.late == m_rows[i].counts.late)
            continue;
        m_rows[i].counts = counts;
        emit dataChanged(index(i), index(i), {ActiveCountRole, LateCountRole, LateTextRole});
    }
}

void KdsStationListModel::setSelected(const QString &key)
{
    if (key == m_selected)
        return;
    m_selected = key;
    // Two rows change, the one losing the highlight and the one gaining it; a single signal over
    // the full range covers both.
    emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
}

void KdsStationListModel::refreshTexts()
{
    const QList<KdsRules::Station> fresh = KdsRules::stations();
    // Rows are matched by position, which relies on stations() keeping its order; counts stay as
    // they are.
    for (int i = 0; i < m_rows.size() && i < fresh.size(); ++i)
        m_rows[i].station = fresh[i];
    emit dataChanged(index(0), index(int(m_rows.size()) - 1), {LabelRole, LateTextRole});
}
