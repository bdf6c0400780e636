#include "sku_tile_list_model.h"

#include "l10n.h"
#include "retail_rules.h"
#include "utils/fmt.h"
#include "utils/list_runs.h"

#include <QSet>

#include <algorithm>

namespace {

// What a tile shows of its SKU; the promotion label follows the vouchers (setPromoLabel).
bool sameTile(const Sku &a, const Sku &b)
{
    return a.id == b.id && a.name == b.name && a.price.toDouble() == b.price.toDouble()
           && a.stock.toDouble() == b.stock.toDouble() && a.unit == b.unit && a.image == b.image;
}

// More runs of rows than this to move (out and in together), and one reset costs the grid less.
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
    const Shown &shown = m_shown[index.row()];
    switch (role) {
    case NameRole:
        return sku->name;
    case PriceTextRole:
        return shown.priceText;
    case StockTextRole:
        return shown.stockText;
    case OutOfStockRole:
        return shown.outOfStock;
    case ImageRole:
        return shown.image;
    case PromoLabelRole:
        return shown.promoLabel;
    case SkuIdRole:
        return sku->id;
    default:
        return {};
    }
}

SkuTileListModel::Shown SkuTileListModel::shownOf(const Sku &sku)
{
    if (const auto made = m_made.constFind(sku.id); made != m_made.cend() && sameTile(made->sku, sku))
        return made->shown;
    ++m_textsMade;
    Shown out;
    out.priceText = Fmt::money(sku.price.toDouble());
    out.stockText = t(QStringLiteral("Tồn")) + QStringLiteral(": ") + Fmt::int0(sku.stock.toDouble()) + u' ' + sku.unit;
    out.outOfStock = RetailRules::outOfStock(sku);
    out.image = RetailRules::imageUrl(m_serverUrl, sku.image);
    out.promoLabel = m_promoLabel ? m_promoLabel(sku) : QString();
    m_made.insert(sku.id, Made{sku, out});
    return out;
}

void SkuTileListModel::setPromoLabel(PromoLabel label)
{
    m_promoLabel = std::move(label);
    // The labels of rows not shown now are made again when they come.
    m_made.clear();
    QList<ListRun> changed;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Sku &sku = std::as_const(m_items)[i];
        QString now = m_promoLabel ? m_promoLabel(sku) : QString();
        const bool same = now == m_shown[i].promoLabel;
        m_shown[i].promoLabel = std::move(now);
        m_made.insert(sku.id, Made{sku, m_shown[i]});
        if (same)
            continue;
        if (!changed.isEmpty() && changed.last().at + changed.last().count == i)
            ++changed.last().count;
        else
            changed.append({i, 1});
    }
    for (const ListRun &run : std::as_const(changed))
        emit dataChanged(index(int(run.at)), index(int(run.at + run.count - 1)), {PromoLabelRole});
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
    // Rows that go (the search narrowed, a refresh's page leaves them out) and rows that come (a
    // page came, the search widened) move only those tiles, as long as the rows on both sides keep
    // their order: the grid keeps the others and where it was scrolled. Anything else starts over.
    const std::optional<Moves> moves = m_items.isEmpty() || rows.isEmpty() ? std::nullopt : movesTo(rows);
    if (!moves) {
        if (m_items.isEmpty() && rows.isEmpty())
            return;
        beginResetModel();
        m_items = std::move(rows);
        m_shown.clear();
        m_shown.reserve(m_items.size());
        for (const Sku &sku : std::as_const(m_items))
            m_shown.append(shownOf(sku));
        endResetModel();
    } else {
        for (auto run = moves->removed.crbegin(); run != moves->removed.crend(); ++run) {
            beginRemoveRows({}, int(run->at), int(run->at + run->count - 1));
            m_items.remove(run->at, run->count);
            m_shown.remove(run->at, run->count);
            endRemoveRows();
        }
        for (const ListRun &run : std::as_const(moves->inserted)) {
            beginInsertRows({}, int(run.at), int(run.at + run.count - 1));
            m_items.insert(run.at, run.count, Sku{});
            std::copy(rows.cbegin() + run.at, rows.cbegin() + run.at + run.count, m_items.begin() + run.at);
            m_shown.insert(run.at, run.count, Shown{});
            for (qsizetype i = run.at; i < run.at + run.count; ++i)
                m_shown[i] = shownOf(std::as_const(m_items)[i]);
            endInsertRows();
        }
        updateRows(rows);
    }
    if (m_items.size() != before)
        emit countChanged();
}

std::optional<SkuTileListModel::Moves> SkuTileListModel::movesTo(const QList<Sku> &rows) const
{
    // The common cases while paging: the rows shown, then the next page; or the same rows again.
    // No look-ups needed.
    if (rows.size() >= m_items.size()
        && std::equal(m_items.cbegin(), m_items.cend(), rows.cbegin(), [](const Sku &a, const Sku &b) { return a.id == b.id; })) {
        Moves appended;
        if (rows.size() > m_items.size())
            appended.inserted.append({m_items.size(), rows.size() - m_items.size()});
        return appended;
    }
    QSet<QString> coming;
    coming.reserve(rows.size());
    for (const Sku &s : rows)
        coming.insert(s.id);
    QSet<QString> shown;
    shown.reserve(m_items.size());
    for (const Sku &s : m_items)
        shown.insert(s.id);
    // The same product twice on one side: rows cannot be told apart by id.
    if (coming.size() != rows.size() || shown.size() != m_items.size())
        return std::nullopt;
    QList<const Sku *> kept;
    for (const Sku &s : m_items) {
        if (coming.contains(s.id))
            kept.append(&s);
    }
    const auto sameId = [](const Sku &a, const Sku *b) { return a.id == b->id; };
    Moves moves;
    auto removed = missingRuns(m_items, kept, sameId, kMaxRuns);
    if (!removed)
        return std::nullopt;
    moves.removed = std::move(*removed);
    // The kept rows must stand in the same order among the new ones.
    auto inserted = missingRuns(rows, kept, sameId, kMaxRuns - moves.removed.size());
    if (!inserted)
        return std::nullopt;
    moves.inserted = std::move(*inserted);
    return moves;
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
        m_shown[i] = shownOf(std::as_const(m_items)[i]);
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
    m_made.clear();
    if (m_items.isEmpty())
        return;
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_shown[i] = shownOf(std::as_const(m_items)[i]);
    emit dataChanged(index(0), index(int(m_items.size()) - 1), {StockTextRole, PriceTextRole, PromoLabelRole});
}
