#include "sku_tile_list_model.h"

#include "l10n.h"
#include "retail_rules.h"
#include "utils/fmt.h"
#include "utils/list_runs.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// What a tile shows of its SKU; the promotion label follows the vouchers (setPromoLabel).
bool sameTile(const Sku &a, const Sku &b)
{
    return a.id == b.id && a.name == b.name && a.price.toDouble() == b.price.toDouble()
           && a.stock.toDouble() == b.stock.toDouble() && a.unit == b.unit && a.image == b.image;
}

// Any number of runs: moving a row is moving a pointer, and the grid takes each run in passing.
constexpr qsizetype kMaxRuns = std::numeric_limits<qsizetype>::max();

} // namespace

SkuTileListModel::SkuTileListModel(QObject *parent) : QAbstractListModel(parent) {}

int SkuTileListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

const Sku *SkuTileListModel::at(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row]->sku : nullptr;
}

QVariant SkuTileListModel::data(const QModelIndex &index, int role) const
{
    const Sku *sku = at(index.row());
    if (!sku)
        return {};
    const Shown &shown = m_rows[index.row()]->shown;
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

SkuTileListModel::TileRef SkuTileListModel::tileOf(const Sku &sku)
{
    if (const auto made = m_made.constFind(sku.id); made != m_made.cend() && sameTile((*made)->sku, sku))
        return *made;
    ++m_textsMade;
    auto *tile = new Tile;
    tile->sku = sku;
    Shown &out = tile->shown;
    out.priceText = Fmt::money(sku.price.toDouble());
    out.stockText = t(QStringLiteral("Tồn")) + QStringLiteral(": ") + Fmt::int0(sku.stock.toDouble()) + u' ' + sku.unit;
    out.outOfStock = RetailRules::outOfStock(sku);
    out.image = RetailRules::imageUrl(m_serverUrl, sku.image);
    out.promoLabel = m_promoLabel ? m_promoLabel(sku) : QString();
    const TileRef ref(tile);
    m_made.insert(sku.id, ref);
    return ref;
}

void SkuTileListModel::setPromoLabel(PromoLabel label)
{
    m_promoLabel = std::move(label);
    // The labels of rows not shown now are made again when they come.
    m_made.clear();
    QList<ListRun> changed;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Tile &was = *m_rows[i];
        QString now = m_promoLabel ? m_promoLabel(was.sku) : QString();
        if (now != was.shown.promoLabel) {
            auto *tile = new Tile(was);
            tile->shown.promoLabel = std::move(now);
            m_rows[i] = TileRef(tile);
            if (!changed.isEmpty() && changed.last().at + changed.last().count == i)
                ++changed.last().count;
            else
                changed.append({i, 1});
        }
        m_made.insert(m_rows[i]->sku.id, m_rows[i]);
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
    m_version.reset();
    m_places.clear();
    replaceRows(std::move(rows));
}

void SkuTileListModel::replaceRows(QList<Sku> rows)
{
    const qsizetype before = m_rows.size();
    // Rows that go (the search narrowed, a refresh's page leaves them out) and rows that come (a
    // page came, the search widened) move only those tiles, as long as the rows on both sides keep
    // their order: the grid keeps the others and where it was scrolled. Anything else starts over.
    const std::optional<Moves> moves = m_rows.isEmpty() || rows.isEmpty() ? std::nullopt : movesTo(rows);
    if (!moves) {
        if (m_rows.isEmpty() && rows.isEmpty())
            return;
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(rows.size());
        for (const Sku &sku : std::as_const(rows))
            m_rows.append(tileOf(sku));
        endResetModel();
    } else {
        applyMoves(*moves, [&](qsizetype i) { return tileOf(std::as_const(rows)[i]); });
        updateRows(rows);
    }
    if (m_rows.size() != before)
        emit countChanged();
}

void SkuTileListModel::applyMoves(const Moves &moves, const std::function<TileRef(qsizetype)> &makeTile)
{
    for (auto run = moves.removed.crbegin(); run != moves.removed.crend(); ++run) {
        beginRemoveRows({}, int(run->at), int(run->at + run->count - 1));
        m_rows.remove(run->at, run->count);
        endRemoveRows();
    }
    for (const ListRun &run : moves.inserted) {
        beginInsertRows({}, int(run.at), int(run.at + run.count - 1));
        m_rows.insert(run.at, run.count, TileRef());
        for (qsizetype i = run.at; i < run.at + run.count; ++i)
            m_rows[i] = makeTile(i);
        endInsertRows();
    }
    if (!moves.removed.isEmpty() || !moves.inserted.isEmpty())
        emit rowsMoved();
}

void SkuTileListModel::showLoaded(const QList<Sku> &loaded, const QList<qsizetype> &places, quint64 version)
{
    if (m_version != version) {
        QList<Sku> rows;
        rows.reserve(places.size());
        for (const qsizetype place : places)
            rows.append(loaded.at(place));
        replaceRows(std::move(rows));
        m_places = places;
        m_version = version;
        return;
    }
    // Both sides ascend: one walk over the two gives the rows out and the rows in.
    const auto addTo = [](QList<ListRun> &runs, qsizetype at) {
        if (!runs.isEmpty() && runs.last().at + runs.last().count == at)
            ++runs.last().count;
        else
            runs.append({at, 1});
    };
    Moves moves;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < m_places.size() || j < places.size()) {
        if (j == places.size() || (i < m_places.size() && m_places[i] < places[j]))
            addTo(moves.removed, i++);
        else if (i == m_places.size() || places[j] < m_places[i])
            addTo(moves.inserted, j++);
        else {
            ++i;
            ++j;
        }
    }
    const qsizetype before = m_rows.size();
    applyMoves(moves, [&](qsizetype row) { return tileOf(loaded.at(places[row])); });
    m_places = places;
    if (m_rows.size() != before)
        emit countChanged();
}

void SkuTileListModel::appendLoaded(const QList<Sku> &loaded, const QList<qsizetype> &places, quint64 version)
{
    QList<Sku> rows;
    rows.reserve(places.size());
    for (const qsizetype place : places)
        rows.append(loaded.at(place));
    if (m_version != version || (!m_places.isEmpty() && !places.isEmpty() && places.first() <= m_places.last())) {
        append(rows);
        return;
    }
    appendRows(rows);
    m_places.append(places);
}

void SkuTileListModel::append(const QList<Sku> &rows)
{
    m_version.reset();
    m_places.clear();
    appendRows(rows);
}

void SkuTileListModel::appendRows(const QList<Sku> &rows)
{
    if (rows.isEmpty())
        return;
    if (m_rows.isEmpty()) {
        replaceRows(rows);
        return;
    }
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    // No reserve: sized exactly, every page would copy the whole list; appends grow it in steps.
    for (const Sku &sku : rows)
        m_rows.append(tileOf(sku));
    endInsertRows();
    emit rowsMoved();
    emit countChanged();
}

std::optional<SkuTileListModel::Moves> SkuTileListModel::movesTo(const QList<Sku> &rows) const
{
    // The common cases while paging: the rows shown, then the next page; or the same rows again.
    // No look-ups needed.
    if (rows.size() >= m_rows.size()
        && std::equal(m_rows.cbegin(), m_rows.cend(), rows.cbegin(), [](const TileRef &a, const Sku &b) { return a->sku.id == b.id; })) {
        Moves appended;
        if (rows.size() > m_rows.size())
            appended.inserted.append({m_rows.size(), rows.size() - m_rows.size()});
        return appended;
    }
    // A key typed onto the search: the new rows are the rows shown with some taken out. One walk
    // over both, no look-ups.
    if (rows.size() < m_rows.size()) {
        if (auto removed = missingRuns(m_rows, rows, [](const TileRef &a, const Sku &b) { return a->sku.id == b.id; }, kMaxRuns))
            return Moves{std::move(*removed), {}};
    }
    QSet<QString> coming;
    coming.reserve(rows.size());
    for (const Sku &s : rows)
        coming.insert(s.id);
    QSet<QString> shown;
    shown.reserve(m_rows.size());
    for (const TileRef &r : m_rows)
        shown.insert(r->sku.id);
    // The same product twice on one side: rows cannot be told apart by id.
    if (coming.size() != rows.size() || shown.size() != m_rows.size())
        return std::nullopt;
    QList<const Sku *> kept;
    for (const TileRef &r : m_rows) {
        if (coming.contains(r->sku.id))
            kept.append(&r->sku);
    }
    Moves moves;
    auto removed = missingRuns(m_rows, kept, [](const TileRef &a, const Sku *b) { return a->sku.id == b->id; }, kMaxRuns);
    if (!removed)
        return std::nullopt;
    moves.removed = std::move(*removed);
    // The kept rows must stand in the same order among the new ones.
    auto inserted = missingRuns(rows, kept, [](const Sku &a, const Sku *b) { return a.id == b->id; }, kMaxRuns);
    if (!inserted)
        return std::nullopt;
    moves.inserted = std::move(*inserted);
    return moves;
}

void SkuTileListModel::updateRows(const QList<Sku> &rows)
{
    // The rows are the same SKUs in the same order: only the tiles whose figures changed are redrawn.
    QList<ListRun> changed;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (sameTile(m_rows[i]->sku, std::as_const(rows)[i]))
            continue;
        m_rows[i] = tileOf(std::as_const(rows)[i]);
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
    if (m_rows.isEmpty())
        return;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const TileRef was = m_rows[i];
        m_rows[i] = tileOf(was->sku);
    }
    emit dataChanged(index(0), index(int(m_rows.size()) - 1), {StockTextRole, PriceTextRole, PromoLabelRole});
}
