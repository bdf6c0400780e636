/*
 * Serves the editable count fields of a cash count to a view and hands the typed texts to
 * ShiftRules::countCash for the result. m_denominations decides which rows exist and their order,
 * while m_texts holds the text for each denomination and is never pruned. Edits reach the view as
 * a change of one role, and a new list as a model reset.
 */
#include "cash_count_list_model.h"

CashCountListModel::CashCountListModel(QObject *parent) : QAbstractListModel(parent) {}

int CashCountListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, meaning a row, has no children.
    return parent.isValid() ? 0 : int(m_denominations.size());
}

QVariant CashCountListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_denominations.size())
        return {};
    const qint64 denomination = m_denominations.at(index.row());
    switch (role) {
    case DenominationRole:
        return QVariant::fromValue(denomination);
    case LabelRole:
        return ShiftRules::money(double(denomination));
    case CountRole:
        return m_texts.value(denomination);
    default:
        return {};
    }
}

QHash<int, QByteArray> CashCountListModel::roleNames() const
{
    return {{DenominationRole, "denomination"}, {LabelRole, "label"}, {CountRole, "countText"}};
}

void CashCountListModel::setDenominations(const QList<qint64> &denominations)
{
    // Seeded before the reset, so a view that reads the new rows at once finds "0" and not an
    // empty text.
    for (const qint64 d : denominations) {
        if (!m_texts.contains(d))
            m_texts.insert(d, QStringLiteral("0"));
    }
    if (denominations == m_denominations)
        return;
    const bool sizeChanges = denominations.size() != m_denominations.size();
    beginResetModel();
    m_denominations = denominations;
    endResetModel();
    if (sizeChanges)
        emit countChanged();
    emit totalsChanged();
}

void CashCountListModel::setCount(int row, const QString &text)
{
    if (row < 0 || row >= m_denominations.size())
        return;
    const qint64 denomination = m_denominations.at(row);
    if (m_texts.value(denomination) != text) {
        m_texts.insert(denomination, text);
        const QModelIndex i = index(row);
        // Naming the row and role lets the view refresh one field; a reset would make it rebuild
        // its rows.
        emit dataChanged(i, i, {CountRole});
    }
    // Typing a count and erasing it again is still an edit.
    emit countEdited(denomination);
    emit totalsChanged();
}

// Only the exact text "0" is emptied; "00" or "05" stays. Neither countEdited nor totalsChanged is
// sent.
void CashCountListModel::clearZero(int row)
{
    if (row < 0 || row >= m_denominations.size())
        return;
    const qint64 denomination = m_denominations.at(row);
    if (m_texts.value(denomination) != QLatin1String("0"))
        return;
    m_texts.insert(denomination, QString());
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {CountRole});
}

ShiftRules::CashCount CashCountListModel::cashCount() const
{
    return ShiftRules::countCash(m_denominations, m_texts);
}
