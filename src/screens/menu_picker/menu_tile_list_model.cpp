/*
 * Turns server replies into tiles, searches a whole menu in memory and serves the tiles to the
 * grid as a Qt list model. The search works on its arguments alone, so the picker can run it on a
 * worker thread. The model adds and removes rows between Qt's begin and end calls and then emits
 * countChanged, which the picker uses to decide whether the grid is empty.
 */
#include "menu_tile_list_model.h"

#include <QHash>

#include "l10n.h"
#include "providers/combo_rules.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "utils/search.h"

namespace MenuPickerRules {

// A missing or null price gives 0, while one sent as text, such as "12000" in quotes, throws. Tax
// rate 0 and `available` are fixed here and not read from the row.
MenuItem skuTile(const Json &row)
{
    MenuItem item;
    item.id = retailS(at(row, "id"));
    item.code = retailS(at(row, "barcode"));
    item.name = retailS(at(row, "name"));
    const Json &price = at(row, "price");
    if (!price.is_null() && !price.is_number())
        throw MenuPickerPageError("a SKU price is not a number");
    item.price = price.is_number() ? price.get<double>() : 0;
    item.vatRate = 0;
    item.categoryId = retailS(at(row, "category"));
    item.imageUrl = retailS(at(row, "image"));
    item.isRetail = true;
    item.available = true;
    return item;
}

namespace {

// Only an integer counts; a total sent as text gives 0. loadPage then stops paging, since no tile
// count is below 0.
qint64 menuPickerTotalOf(const Json &reply)
{
    const Json &total = at(reply, "total");
    if (total.is_number_integer())
        return total.get<qint64>();
    return 0;
}

} // namespace

// A price that skuTile rejects ends the whole page by exception, before `total` is written.
QList<MenuItem> skuPage(const Json &reply, qint64 &total)
{
    QList<MenuItem> tiles;
    const Json &items = at(reply, "items");
    if (items.is_array()) {
        for (const Json &row : items)
            tiles.append(skuTile(row));
    }
    total = menuPickerTotalOf(reply);
    return tiles;
}

// Rows that are not objects are skipped, so there may be fewer tiles than rows; `total` stays the
// server's number.
QList<MenuItem> menuPage(const Json &reply, qint64 &total)
{
    QList<MenuItem> tiles;
    const Json &items = at(reply, "items");
    if (items.is_array()) {
        for (const Json &row : items) {
            if (row.is_object())
                tiles.append(MenuItem::fromJson(row));
        }
    }
    total = menuPickerTotalOf(reply);
    return tiles;
}

// Stops at the first field that matches. The query must already be folded with foldSearch, which
// localSearch does once for all rows.
bool rowMatches(const Json &row, const QString &foldedQuery)
{
    for (const char *key : {"name", "code", "sku", "description"}) {
        const Json &v = at(row, key);
        if (!v.is_null() && searchMatches(retailS(v), foldedQuery))
            return true;
    }
    const Json &translations = at(row, "translations");
    if (translations.is_object()) {
        // Every language is tried, whichever one the screen shows, so a dish can be found by any
        // of its translated names.
        for (const auto &[lang, value] : translations.items()) {
            if (!value.is_object())
                continue;
            for (const char *key : {"name", "description"}) {
                const Json &v = at(value, key);
                if (!v.is_null() && searchMatches(retailS(v), foldedQuery))
                    return true;
            }
        }
    }
    return false;
}

// Gives copies of the rows, so they do not depend on the menu afterwards. No category keeps rows
// of all categories; the category is compared before the costlier text match.
QList<Json> localSearch(const Json &fullMenu, const QString &query, const std::optional<QString> &categoryId)
{
    QList<Json> kept;
    const QString folded = foldSearch(query);
    const Json &items = at(fullMenu, "items");
    if (!items.is_array())
        return kept;
    for (const Json &row : items) {
        if (!row.is_object())
            continue;
        if (categoryId && retailS(at(row, "category_id")) != *categoryId)
            continue;
        if (rowMatches(row, folded))
            kept.append(row);
    }
    return kept;
}

QString reasonLabel(const std::optional<QString> &reason)
{
    if (!reason)
        return {};
    if (*reason == u"hidden")
        return t(QStringLiteral("Ẩn"));
    if (*reason == u"manual")
        return t(QStringLiteral("Tạm hết"));
    if (*reason == u"schedule")
        return t(QStringLiteral("Ngoài lịch"));
    return {};
}

QString imageUrl(const QString &serverUrl, const QString &image) { return comboImageUrl(serverUrl, image); }

} // namespace MenuPickerRules

MenuTileListModel::MenuTileListModel(QObject *parent) : QAbstractListModel(parent) {}

int MenuTileListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

// The pointer leads into m_items and holds only until the list next changes.
const MenuItem *MenuTileListModel::at(int row) const
{
    return row >= 0 && row < m_items.size() ? &m_items[row] : nullptr;
}

QVariant MenuTileListModel::data(const QModelIndex &index, int role) const
{
    const MenuItem *item = at(index.row());
    if (!item)
        return {};
    switch (role) {
    case NameRole:
        return item->name;
    case PriceTextRole:
        return Fmt::money(item->price);
    case ImageRole:
        return MenuPickerRules::imageUrl(m_serverUrl, item->imageUrl);
    case AvailableRole:
        return item->available;
    case ReasonRole:
        return item->available ? QString() : MenuPickerRules::reasonLabel(item->availabilityReason);
    case CodeRole:
        return item->code;
    case ItemIdRole:
        return item->id;
    default:
        return {};
    }
}

QHash<int, QByteArray> MenuTileListModel::roleNames() const
{
    return {{NameRole, "name"},           {PriceTextRole, "priceText"}, {ImageRole, "image"},
            {AvailableRole, "available"}, {ReasonRole, "reason"},       {CodeRole, "code"},
            {ItemIdRole, "itemId"}};
}

void MenuTileListModel::clear()
{
    if (m_items.isEmpty())
        return;
    beginResetModel();
    m_items.clear();
    endResetModel();
    emit countChanged();
}

void MenuTileListModel::append(const QList<MenuItem> &items)
{
    if (items.isEmpty())
        return;
    // Qt takes first and last row inclusively: 40 tiles plus 40 more insert rows 40 to 79. An
    // empty list would put last before first, hence the return above.
    beginInsertRows({}, int(m_items.size()), int(m_items.size() + items.size() - 1));
    m_items.append(items);
    endInsertRows();
    emit countChanged();
}

bool MenuTileListModel::refreshFrom(const std::function<const MenuItem *(const QString &id)> &dishOf)
{
    bool changed = false;
    // Goes from the last row to the first, so that a removal does not shift rows still to be
    // visited.
    for (int i = int(m_items.size()) - 1; i >= 0; --i) {
        const MenuItem *fresh = dishOf(m_items[i].id);
        if (!fresh) {
            beginRemoveRows({}, i, i);
            m_items.removeAt(i);
            endRemoveRows();
            changed = true;
            continue;
        }
        // A tile that is found is overwritten and reported without comparing, so the result is
        // false only when the list was empty.
        m_items[i] = *fresh;
        const QModelIndex at = index(i);
        emit dataChanged(at, at);
        changed = true;
    }
    if (changed)
        emit countChanged();
    return changed;
}

// Resets even for an empty list or an equal count, unlike append and clear, which stay silent when
// there is nothing to do.
void MenuTileListModel::replace(const QList<MenuItem> &items)
{
    beginResetModel();
    m_items = items;
    endResetModel();
    emit countChanged();
}
