#include "sku_tile_list_model.h"

#include "l10n.h"
#include "retail_rules.h"
#include "utils/fmt.h"
#include "utils/list_runs.h"

namespace {

// What a tile shows of its SKU; the promotion label follows the vouchers (refreshTexts).
bool sameTile(const Sku &a, const Sku &b)
{
    return a.id == b.id && a.name == b.name && a.price.toDouble() == b.price.toDouble()
           && a.stock.toDouble() == b.stock.toDouble() && a.unit == b.unit && a.image == b.image;
}

// More runs of rows than this to move, and one reset costs the grid less.
constexpr qsizetype kMaxRuns = 32;

} // namespace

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

void SkuTileListModel::replaceAll(QList<Sku> rows)
{
    const qsizetype before = m_items.size();
    // Rows put in (a page came, the search widened) or taken out (the search narrowed) move only
    // those tiles: the grid keeps the others and where it was scrolled. Anything else starts over.
    const auto sameId = [](const Sku &a, const Sku &b) { return a.id == b.id; };
    std::optional<QList<ListRun>> runs;
    const bool growing = rows.size() >= m_items.size();
    if (!m_items.isEmpty() && !rows.isEmpty())
        runs = growing ? missingRuns(rows, m_items, sameId, kMaxRuns) : missingRuns(m_items, rows, sameId, kMaxRuns);
    if (!runs) {
        if (m_items.isEmpty() && rows.isEmpty())
            return;
        beginResetModel();
        m_items = std::move(rows);
        endResetModel();
    } else if (growing) {
        for (const ListRun &run : std::as_const(*runs)) {
            beginInsertRows({}, int(run.at), int(run.at + run.count - 1));
            m_items.insert(run.at, run.count, Sku{});
            std::copy(rows.cbegin() + run.at, rows.cbegin() + run.at + run.count, m_items.begin() + run.at);
            endInsertRows();
        }
        updateRows(rows);
    } else {
        for (auto run = runs->crbegin(); run != runs->crend(); ++run) {
            beginRemoveRows({}, int(run->at), int(run->at + run->count - 1));
            m_items.remove(run->at, run->count);
            endRemoveRows();
        }
        updateRows(rows);
    }
    if (m_items.size() != before)
        emit countChanged();
}

void SkuTileListModel::updateRows(const QList<Sku> &rows)
{
    // The rows are the same SKUs in the same order: only the tiles whose figures changed are redrawn.
    // Only those are copied, so the list stays this model's own and the screen's list of loaded
    // products grows by the next page without copying all of it.
    QList<ListRun> changed;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (sameTile(std::as_const(m_items)[i], std::as_const(rows)[i]))
            continue;
        m_items[i] = std::as_const(rows)[i];
        if (!changed.isEmpty() && changed.last().at + changed.last().count == i)
            ++changed.last().count;
        else
            changed.append({i, 1});
    }
    for (const ListRun &run : std::as_const(changed))
        emit dataChanged(index(int(run.at)), index(int(run.at + run.count - 1)));
}

void SkuTileListModel::refreshTexts()
{
    if (!m_items.isEmpty())
        emit dataChanged(index(0), index(int(m_items.size()) - 1), {StockTextRole, PriceTextRole, PromoLabelRole});
}
