/*
 * Holds the tickets as they came and computes the display values in data() on each read, mostly
 * through KdsRules and, where time matters, against m_now. replaceAll takes a complete new list
 * and turns the difference into row removals, inserts and updates, or into a reset when the order
 * changed. setNow moves the clock without touching the tickets, and refreshTexts only announces a
 * role again. Since nothing derived is cached, a dataChanged for the right roles is all a view
 * needs to catch up.
 */
#include "kds_ticket_list_model.h"

#include "kds_rules.h"
#include "l10n.h"

#include <QSet>
#include <QStringList>

KdsTicketListModel::KdsTicketListModel(QObject *parent) : QAbstractListModel(parent) {}

int KdsTicketListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant KdsTicketListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const KdsTicket &k = m_rows.at(index.row());
    switch (role) {
    case TicketIdRole:
        return k.id;
    case OrderLabelRole:
        return KdsRules::orderLabel(k.orderId);
    case TableLabelRole:
        return k.table.isEmpty() ? QStringLiteral("—") : k.table;
    case TableZoneRole:
        return KdsRules::tableZone(k);
    case TableCodeRole:
        return KdsRules::tableCode(k);
    case QtyTextRole:
        return QString::number(k.qty) + QStringLiteral("× ");
    case NameRole:
        return k.name;
    case CancelledRole:
        return k.isCancelled();
    case ModsTextRole:
        return k.mods.isEmpty() ? QString() : QStringLiteral("+ ") + k.mods.join(QStringLiteral(", "));
    case NoteRole:
        return k.note;
    case SlaTextRole:
        return QStringLiteral("⏱ SLA ") + QString::number(k.slaMinutes) + QStringLiteral("′");
    case TimerTextRole:
        return KdsRules::timerText(k, m_now);
    case LateRole:
        return k.isLate(m_now);
    case ProgressRole:
        return KdsRules::progress(k, m_now);
    case ProgressColorRole:
        return KdsRules::progressColor(k, m_now);
    case BorderColorRole:
        return KdsRules::borderColor(k, m_now);
    case BorderWidthRole:
        return KdsRules::borderWidth(k, m_now);
    case CardColorRole:
        return KdsRules::cardColor(k);
    case ActionRole:
        // The four action roles depend on the status alone, not on the clock, which is why setNow
        // leaves them out.
        return KdsRules::actionFor(k.status).action;
    case ActionLabelRole:
        return KdsRules::actionFor(k.status).label;
    case ActionColorRole:
        return KdsRules::actionFor(k.status).color;
    case ActionTextColorRole:
        return KdsRules::actionFor(k.status).textColor;
    default:
        return {};
    }
}

QHash<int, QByteArray> KdsTicketListModel::roleNames() const
{
    return {
        {TicketIdRole, "ticketId"},
        {OrderLabelRole, "orderLabel"},
        {TableLabelRole, "tableLabel"},
        {TableZoneRole, "tableZone"},
        {TableCodeRole, "tableCode"},
        {QtyTextRole, "qtyText"},
        {NameRole, "name"},
        {CancelledRole, "cancelled"},
        {ModsTextRole, "modsText"},
        {NoteRole, "note"},
        {SlaTextRole, "slaText"},
        {TimerTextRole, "timerText"},
        {LateRole, "late"},
        {ProgressRole, "progress"},
        {ProgressColorRole, "progressColor"},
        {BorderColorRole, "borderColor"},
        {BorderWidthRole, "borderWidth"},
        {CardColorRole, "cardColor"},
        {ActionRole, "action"},
        {ActionLabelRole, "actionLabel"},
        {ActionColorRole, "actionColor"},
        {ActionTextColorRole, "actionTextColor"},
    };
}

// Merges by ticket id in three steps: drop the tickets that left, compare the order of those that
// stay, then either insert and update in place or reset.
void KdsTicketListModel::replaceAll(const QList<KdsTicket> &rows, const QDateTime &now)
{
    // Set before the first signal, since views may read time-dependent roles while the rows are
    // still being changed.
    m_now = now;
    // The count is compared only at the end, so one ticket leaving while another arrives sends no
    // countChanged.
    const qsizetype before = m_rows.size();
    QSet<QString> fresh;
    for (const KdsTicket &k : rows)
        fresh.insert(k.id);
    // Tickets that left go first, from the end.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (fresh.contains(m_rows[i].id))
            continue;
        // The tickets that left need not be neighbours, so each gets its own begin/end pair. Going
        // backwards keeps the indices still to be visited valid.
        beginRemoveRows({}, int(i), int(i));
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // Those that stay keep their order among the new ones unless a time changed: then all anew,
    // else the new ones go in at their places and the rest change in place, so a reload leaves the
    // grid where the cook scrolled it.
    QSet<QString> kept;
    // After the removals m_rows holds only tickets that are also in the new list, so these ids are
    // the ones that stay.
    for (const KdsTicket &k : std::as_const(m_rows))
        kept.insert(k.id);
    QStringList keptOrder;
    for (const KdsTicket &k : rows) {
        if (kept.contains(k.id))
            keptOrder << k.id;
    }
    // With A, B, C held, a new list A, X, B, C keeps the order A, B, C and X is inserted; A, X, C,
    // B gives A, C, B and leads to a reset. The sizes differ when the new list repeats a kept id;
    // that also resets, and the check keeps keptOrder[i] in range.
    bool sameOrder = keptOrder.size() == m_rows.size();
    for (qsizetype i = 0; sameOrder && i < m_rows.size(); ++i)
        sameOrder = m_rows[i].id == keptOrder[i];
    if (!sameOrder) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else {
        // Before step i, rows 0 to i-1 already match the new list. With A, B held and A, X, B
        // coming in, step 0 updates A, step 1 finds B where X belongs and inserts X, and step 2
        // meets B again, now at 2, and updates it.
        for (int i = 0; i < rows.size(); ++i) {
            // Past the end of m_rows the remaining tickets are new and are appended by the insert
            // below.
            if (i < m_rows.size() && m_rows[i].id == rows[i].id) {
                m_rows[i] = rows[i];
                // No roles are named, so the view reads them all again: any field of the ticket
                // may have changed.
                emit dataChanged(index(i), index(i));
                continue;
            }
            beginInsertRows({}, i, i);
            m_rows.insert(i, rows[i]);
            endInsertRows();
        }
    }
    if (m_rows.size() != before)
        emit countChanged();
}

void KdsTicketListModel::setNow(const QDateTime &now)
{
    m_now = now;
    // Without rows, index(0) and index(-1) would be invalid and there is nothing to announce.
    if (m_rows.isEmpty())
        return;
    // These are the roles whose values data() works out from m_now; a new role that reads the
    // clock must be added here, or it would stand still between reloads.
    emit dataChanged(index(0), index(int(m_rows.size()) - 1),
                     {TimerTextRole, LateRole, ProgressRole, ProgressColorRole, BorderColorRole, BorderWidthRole});
}

void KdsTicketListModel::refreshTexts()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {ActionLabelRole});
}
