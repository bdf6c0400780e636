#include "cart_line_list_model.h"

#include "utils/fmt.h"

CartLineListModel::CartLineListModel(QObject *parent) : QAbstractListModel(parent) {}

int CartLineListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_lines.size()); }

QVariant CartLineListModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= m_lines.size())
        return {};
    const CartLine &line = m_lines[index.row()];
    switch (role) {
    case NameRole:
        return line.sku.name;
    case QtyRole:
        return line.qty;
    case LotTextRole:
        if (line.lotId) {
            for (const StockLot &lot : m_lots) {
                if (lot.id == *line.lotId && !lot.lotNo.isEmpty())
                    return QStringLiteral("Lot ") + lot.lotNo;
            }
        }
        return QString();
    case AmountTextRole:
        return Fmt::money((line.priceOverride ? *line.priceOverride : line.sku.price.toDouble()) * double(line.qty));
    case SkuIdRole:
        return line.sku.id;
    case CanPickVoucherRole:
        return m_promos[index.row()].canPick;
    case HasVoucherRole:
        return m_promos[index.row()].hasVoucher;
    case PromoTextRole:
        return m_promos[index.row()].text;
    default:
        return {};
    }
}

QHash<int, QByteArray> CartLineListModel::roleNames() const
{
    return {{NameRole, "name"}, {QtyRole, "qty"}, {LotTextRole, "lotText"}, {AmountTextRole, "amountText"},
            {SkuIdRole, "skuId"}, {CanPickVoucherRole, "canPickVoucher"}, {HasVoucherRole, "hasVoucher"},
            {PromoTextRole, "promoText"}};
}

CartLineListModel::Promo CartLineListModel::promoOf(const CartLine &line, const RetailPricing &pricing)
{
    Promo promo;
    // Combo lines are priced by their combo, never by a line voucher.
    if (line.isCombo())
        return promo;
    promo.canPick = !pricing.lineVoucherCandidates(line).isEmpty();
    promo.hasVoucher = line.voucherId && !line.voucherId->isEmpty();
    promo.text = pricing.lineAppliedPromoText(line);
    return promo;
}

void CartLineListModel::replaceAll(const QList<CartLine> &rows, const QList<StockLot> &lots,
                                   const RetailPricing &pricing)
{
    const bool countChanges = rows.size() != m_lines.size();
    beginResetModel();
    m_lines = rows;
    m_lots = lots;
    m_promos.clear();
    for (const CartLine &line : rows)
        m_promos.append(promoOf(line, pricing));
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void CartLineListModel::updateRow(int row, const CartLine &line, const RetailPricing &pricing)
{
    if (row < 0 || row > m_lines.size())
        return;
    if (row == m_lines.size()) {
        beginInsertRows({}, row, row);
        m_lines.append(line);
        m_promos.append(promoOf(line, pricing));
        endInsertRows();
        emit countChanged();
        return;
    }
    m_lines[row] = line;
    m_promos[row] = promoOf(line, pricing);
    emit dataChanged(index(row), index(row));
}
