/*
 * Two flat, read-only list models over raw JSON objects, one for drawer entries and one for
 * payouts that can be settled. Both keep the objects as received and work out the display texts in
 * data, so a row always reflects the stored JSON. New content replaces the whole list through a
 * model reset; only the chosen marks are updated in place.
 */
#include "drawer_entry_list_model.h"

#include "shift_rules.h"
#include "utils/json_read.h"

DrawerEntryListModel::DrawerEntryListModel(QObject *parent) : QAbstractListModel(parent) {}

int DrawerEntryListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a row's children, and a flat list has none.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant DrawerEntryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const ShiftRules::DrawerEntryText e = ShiftRules::drawerEntry(m_entries.at(index.row()));
    switch (role) {
    case ExpenseRole:
        return e.expense;
    case TitleRole:
        return e.title;
    case DetailRole:
        return e.detail;
    case MetaRole:
        return e.meta;
    default:
        return {};
    }
}

QHash<int, QByteArray> DrawerEntryListModel::roleNames() const
{
    return {{ExpenseRole, "expense"}, {TitleRole, "title"}, {DetailRole, "detail"}, {MetaRole, "meta"}};
}

void DrawerEntryListModel::replaceAll(const QList<Json> &entries)
{
    // Compared before the list is overwritten; the signal waits until after the reset, so its
    // listeners read the new count.
    const bool sizeChanges = entries.size() != m_entries.size();
    beginResetModel();
    m_entries = entries;
    endResetModel();
    if (sizeChanges)
        emit countChanged();
}

ReimbursableListModel::ReimbursableListModel(QObject *parent) : QAbstractListModel(parent) {}

int ReimbursableListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_payouts.size());
}

QString ReimbursableListModel::idAt(int row) const
{
    if (row < 0 || row >= m_payouts.size())
        return {};
    return ShiftRules::text(at(m_payouts.at(row), "id"));
}

QVariant ReimbursableListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_payouts.size())
        return {};
    const Json &p = m_payouts.at(index.row());
    switch (role) {
    case IdRole:
        return idAt(index.row());
    case TitleRole: {
        // The first non-empty text wins: with an empty title and the reason "Ice", the row is
        // titled "Ice".
        for (const char *key : {"title", "reason", "id"}) {
            const QString text = ShiftRules::text(at(p, key));
            if (!text.isEmpty())
                return text;
        }
        return QString();
    }
    case WhenRole:
        return ShiftRules::dateTime(at(p, "occurred_at"));
    case OutstandingRole:
        return ShiftRules::money(ShiftRules::num(at(p, "outstanding_amount")));
    case ChosenRole:
        // Looked up by id rather than by row, so a mark stays with its payout if a reload moves
        // it.
        return m_chosen.contains(idAt(index.row()));
    default:
        return {};
    }
}

QHash<int, QByteArray> ReimbursableListModel::roleNames() const
{
    return {{IdRole, "payoutId"}, {TitleRole, "title"}, {WhenRole, "when"}, {OutstandingRole, "outstanding"},
            {ChosenRole, "chosen"}};
}

void ReimbursableListModel::replaceAll(const QList<Json> &payouts)
{
    const bool sizeChanges = payouts.size() != m_payouts.size();
    beginResetModel();
    m_payouts = payouts;
    endResetModel();
    if (sizeChanges)
        emit countChanged();
}

void ReimbursableListModel::setChosen(const QStringList &ids)
{
    m_chosen = ids;
    // An empty list has no first or last index to report. With three payouts the range is rows 0
    // to 2, and only the chosen role is announced.
    if (!m_payouts.isEmpty())
        emit dataChanged(index(0), index(int(m_payouts.size()) - 1), {ChosenRole});
}
