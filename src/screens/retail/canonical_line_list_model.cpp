/*
 * Hands the server-priced order lines to QML. replaceAll swaps in a complete new list under a
 * model reset, so no row survives an update, and data turns one line into the text or flag of a
 * role, fetching it through the bounds-checked at().
 */
#include "canonical_line_list_model.h"

#include "utils/fmt.h"

QVariant CanonicalLineListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which at() gives null, so looking up before the validity
    // test reads nothing outside the list.
    const CanonicalLine *line = at(index.row());
    if (!index.isValid() || !line)
        return {};
    switch (role) {
    case NameRole:
        return line->name;
    case QtyRole:
        return int(line->qty);
    case AmountTextRole:
        return Fmt::money(line->lineTotal);
    case PriceTextRole:
        return Fmt::money(line->unitPrice) + QStringLiteral(" × ") + QString::number(line->qty);
    case PromoTextRole:
        return line->hasPromo() ? line->promoLabel : QString();
    case EditableRole:
        return line->lineId.has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> CanonicalLineListModel::roleNames() const
{
    return {{NameRole, "name"},           {QtyRole, "qty"},         {AmountTextRole, "amountText"},
            {PriceTextRole, "priceText"}, {PromoTextRole, "promoText"}, {EditableRole, "editable"}};
}

void CanonicalLineListModel::replaceAll(QList<CanonicalLine> lines)
{
    // Compared before the move, which overwrites m_lines; equal lengths reset without
    // countChanged.
    const bool countChanges = lines.size() != m_lines.size();
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

const CanonicalLine *CanonicalLineListModel::at(int row) const
{
    return row >= 0 && row < m_lines.size() ? &m_lines[row] : nullptr;
}
