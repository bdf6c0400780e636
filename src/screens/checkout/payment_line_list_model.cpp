/*
 * Serves its own copy of the payment lines to a view and formats icon, title and amount only when
 * data() is asked for them. The copy changes only through replaceAll, which resets the whole
 * model.
 */
#include "payment_line_list_model.h"

#include "checkout_rules.h"
#include "utils/fmt.h"

PaymentLineListModel::PaymentLineListModel(LabelOf labelOf, QObject *parent)
    : QAbstractListModel(parent), m_labelOf(std::move(labelOf))
{
}

void PaymentLineListModel::replaceAll(const QList<PaymentLine> &lines)
{
    // Compared before the assignment, as the old size is gone afterwards; swapping in equally many
    // lines resets the rows without countChanged.
    const bool countChanges = lines.size() != m_lines.size();
    beginResetModel();
    m_lines = lines;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int PaymentLineListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant PaymentLineListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const PaymentLine &line = m_lines.at(index.row());
    switch (role) {
    case IconRole:
        return CheckoutRules::methodIcon(line.method);
    case TitleRole: {
        // Without a label function the method key itself is shown.
        QString title = m_labelOf ? m_labelOf(line.method) : line.method;
        if (!line.reference.isEmpty())
            title += QStringLiteral(" · ") + line.reference;
        return title;
    }
    case AmountTextRole:
        return Fmt::money(line.amount);
    case MethodKeyRole:
        return line.method;
    default:
        return {};
    }
}

QHash<int, QByteArray> PaymentLineListModel::roleNames() const
{
    return {{IconRole, "icon"}, {TitleRole, "title"}, {AmountTextRole, "amountText"}, {MethodKeyRole, "methodKey"}};
}
