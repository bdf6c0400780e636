/*
 * Serves the order lines to a view as a flat list whose prices are already formatted by moneyText,
 * with replaceAll swapping the whole content in one model reset.
 */
#include "customer_line_list_model.h"

#include "customer_display_screen_state.h"

CustomerLineListModel::CustomerLineListModel(QObject *parent) : QAbstractListModel(parent) {}

int CustomerLineListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant CustomerLineListModel::data(const QModelIndex &index, int role) const
{
    // An index outside the current lines yields an empty value instead of reaching past the list.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_lines.size())
        return {};
    const CustomerLine &line = m_lines.at(index.row());
    switch (role) {
    case NameRole:
        return line.name;
    case OptionsRole:
        return line.options;
    case PromoTextRole:
        return line.promoText;
    case UnitPriceTextRole:
        return CustomerDisplayScreenState::moneyText(line.unitPrice);
    case QtyTextRole:
        return QString::number(line.qty);
    case LineTotalTextRole:
        return CustomerDisplayScreenState::moneyText(line.lineTotal);
    default:
        return {};
    }
}

QHash<int, QByteArray> CustomerLineListModel::roleNames() const
{
    return {{NameRole, "name"},
            {OptionsRole, "options"},
            {PromoTextRole, "promoText"},
            {UnitPriceTextRole, "unitPriceText"},
            {QtyTextRole, "qtyText"},
            {LineTotalTextRole, "lineTotalText"}};
}

void CustomerLineListModel::replaceAll(const QList<CustomerLine> &rows)
{
    if (rows == m_lines)
        return;
    // Taken before the assignment, after which both sizes would be equal and countChanged would
    // not be emitted.
    const bool countChanges = rows.size() != m_lines.size();
    beginResetModel();
    m_lines = rows;
    endResetModel();
    if (countChanges)
        emit countChanged();
}
