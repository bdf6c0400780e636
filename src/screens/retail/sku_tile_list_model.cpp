#include "sku_tile_list_model.h"

#include "l10n.h"
#include "retail_rules.h"
#include "utils/fmt.h"

SkuTileListModel::SkuTileListModel(QObject *parent) : QAbstractListModel(parent) {}

int SkuTileListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

const Sku *SkuTileListModel::at(int row) const
{
    return row >= 0 && row < m_items.size() ? &m_items[row] : nullptr;
}

QVariant SkuTileListModel::data(const QModelIndex &index, int role) const
{
    const Sku *sku = at(index.row());
    if (!sku)
        return {};
    switch (role) {
    case NameRole:
        return sku->name;
    case PriceTextRole:
        return Fmt::money(sku->price.toDouble());
    case StockTextRole:
        return t(QStringLiteral("Tồn")) + QStringLiteral(": ") + Fmt::int0(sku->stock.toDouble()) + u' ' + sku->unit;
    case OutOfStockRole:
        return RetailRules::outOfStock(*sku);
    case ImageRole:
        return RetailRules::imageUrl(m_serverUrl, sku->image);
    case PromoLabelRole:
        return m_promoLabel ? m_promoLabel(*sku) : QString();
    case SkuIdRole:
        return sku->id;
    default:
        return {};
    }
}

QHash<int, QByteArray> SkuTileListModel::roleNames() const
{
    return {
        {NameRole, "name"},       {PriceTextRole, "priceText"},   {StockTextRole, "stockText"},
        {OutOfStockRole, "outOfStock"}, {ImageRole, "image"}, {PromoLabelRole, "promoLabel"},
        {SkuIdRole, "skuId"},
    };
}

void SkuTileListModel::replaceAll(const QList<Sku> &rows)
{
    const bool countChanges = rows.size() != m_items.size();
    // The same rows, or a page appended, keep the grid where it was scrolled: a reset would not.
    bool extends = !m_items.isEmpty() && rows.size() >= m_items.size();
    for (qsizetype i = 0; extends && i < m_items.size(); ++i)
        extends = rows[i].id == m_items[i].id;
    if (extends && rows.size() == m_items.size()) {
        m_items = rows;
        emit dataChanged(index(0), index(int(m_items.size()) - 1));
        return;
    }
    if (extends) {
        const int same = int(m_items.size());
        for (int i = 0; i < same; ++i)
            m_items[i] = rows[i];
        emit dataChanged(index(0), index(same - 1));
        beginInsertRows({}, same, int(rows.size()) - 1);
        m_items = rows;
        endInsertRows();
        emit countChanged();
        return;
    }
    beginResetModel();
    m_items = rows;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void SkuTileListModel::refreshTexts()
{
    if (!m_items.isEmpty())
        emit dataChanged(index(0), index(int(m_items.size()) - 1), {StockTextRole, PriceTextRole, PromoLabelRole});
}
