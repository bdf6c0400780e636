/*
 * Translates between the server's order JSON and table-service cart lines. cartLinesFromOrder()
 * builds lines from an order, submissionItem() writes one line for a save request, and
 * pairByContent() and skippedIndex() relate the server's answer to the lines sent. Sent items and
 * reply lines go through the same readers, dishOf(), qtyOf() and modsOf(), so both sides are
 * compared under the same rules.
 */
#include "providers/pos_order_lines.h"

#include "utils/json_read.h"

#include <cmath>

namespace {

// The dish of an order line or of a sent item: the menu item id, else the SKU id.
QString dishOf(const Json &line)
{
    const QString menuItemId = retailS(at(line, "menu_item_id"));
    return menuItemId.isEmpty() ? retailS(at(line, "sku_id")) : menuItemId;
}

// "qty" truncated when it is a number, else 1.
int qtyOf(const Json &line)
{
    const auto n = JsonNumber::fromJson(at(line, "qty"));
    return n ? int(n->toInt()) : 1;
}

QList<Modifier> modsOf(const Json &line)
{
    // A value that is not an array gives no modifiers, and entries that are not objects are
    // skipped.
    QList<Modifier> mods;
    const Json &list = at(line, "mods");
    if (!list.is_array())
        return mods;
    for (const Json &m : list) {
        if (m.is_object())
            mods.append(Modifier{retailS(at(m, "name")), _doubleValue(at(m, "price"))});
    }
    return mods;
}

bool sameContent(const Json &sent, const Json &reply)
{
    // Prices take no part, so a line that the server priced differently still pairs with the one
    // sent.
    return dishOf(sent) == dishOf(reply) && qtyOf(sent) == qtyOf(reply)
        && retailS(at(sent, "note")).trimmed() == retailS(at(reply, "note")).trimmed()
        && _areModifiersEqual(modsOf(sent), modsOf(reply));
}

} // namespace

std::optional<QString> idOrNone(const Json &value)
{
    const QString text = retailS(value);
    // Trimming serves the blank test alone; the id is returned with its spaces.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> textOrNone(const Json &value)
{
    // Unlike idOrNone(), an empty text is kept as a value.
    if (value.is_null())
        return std::nullopt;
    return retailS(value);
}

bool _areModifiersEqual(const QList<Modifier> &a, const QList<Modifier> &b)
{
    // With the lengths equal, the order does not matter: "Ice, Large" matches "Large, Ice". Two
    // empty lists are equal.
    if (a.size() != b.size())
        return false;
    for (const Modifier &m : a) {
        const bool found = std::any_of(b.cbegin(), b.cend(), [&](const Modifier &o) { return o.name == m.name; });
        if (!found)
            return false;
    }
    return true;
}

std::optional<Json> _readCustomer(const Json &order)
{
    const Json &customer = at(order, "customer");
    // An object here wins even when it is empty, whereas an empty object decoded from the text
    // below counts as no customer.
    if (customer.is_object())
        return customer;
    const Json &text = at(order, "customer_json");
    if (!text.is_string() || qstr(text.get<std::string>()).trimmed().isEmpty())
        return std::nullopt;
    const Json decoded = parseJson(QByteArray::fromStdString(text.get<std::string>()));
    if (decoded.is_object() && !decoded.empty())
        return decoded;
    return std::nullopt;
}

QList<CartItem> cartLinesFromOrder(const Json &order, const QList<MenuItem> &menu)
{
    QList<CartItem> lines;
    const Json &items = at(order, "items");
    if (!items.is_array())
        return lines;
    for (const Json &row : items) {
        if (!row.is_object() || retailS(at(row, "status")) == u"cancelled")
            continue;
        const QString menuItemId = retailS(at(row, "menu_item_id"));
        const QString skuId = retailS(at(row, "sku_id"));
        // cend() stands for "not in the menu". A row without a menu item id goes straight there,
        // so it cannot match a menu entry whose id is empty.
        const auto found = menuItemId.isEmpty()
            ? menu.cend()
            : std::find_if(menu.cbegin(), menu.cend(), [&](const MenuItem &m) { return m.id == menuItemId; });
        MenuItem item;
        if (found != menu.cend()) {
            item = *found;
        } else {
            // An item gone from the menu still shows, under the name the order stored.
            item.id = menuItemId.isEmpty() ? skuId : menuItemId;
            item.code = skuId;
            item.name = retailS(at(row, "name"));
            item.imageUrl = retailS(at(row, "image"));
            // For a row that has just a SKU id, this flag makes submissionItem() send the id back
            // as "sku_id".
            item.isRetail = !skuId.isEmpty();
            item.available = true;
        }
        const double unitPrice = _doubleValue(at(row, "unit_price"));
        const QList<Modifier> mods = modsOf(row);
        // The stored unit price includes the options: the dish's own share is what is left, so a
        // loaded line with priced options does not read as a changed price.
        double optionsPrice = 0;
        for (const Modifier &m : mods)
            optionsPrice += m.price;
        // A stored unit price of 35000 with options worth 5000 leaves 30000 for the dish. This
        // also replaces the menu's current price when the item was found there.
        item.price = unitPrice - optionsPrice;
        item.vatRate = _doubleValue(at(row, "vat_rate"));

        CartItem line;
        line.menuItem = item;
        line.mods = mods;
        line.qty = qtyOf(row);
        line.note = retailS(at(row, "note"));
        line.id = retailS(at(row, "id"));
        line.status = retailS(at(row, "status"));
        // The line keeps the full stored price, options included, while menuItem.price holds the
        // dish's share.
        line.price = unitPrice;
        lines.append(line);
    }
    return lines;
}

Json submissionItem(const CartItem &line)
{
    Json item = Json::object();
    item[line.menuItem.isRetail ? "sku_id" : "menu_item_id"] = sstr(line.menuItem.id);
    item["qty"] = line.qty;
    item["note"] = sstr(line.note);
    if (line.hasPriceOverride())
        item["price"] = *line.price;
    Json mods = Json::array();
    for (const Modifier &m : line.mods)
        mods.push_back(m.toJson());
    item["mods"] = std::move(mods);
    return item;
}

// Accepts 2, 2.0 and the text "2" alike, and rejects 2.5. With three lines sent, 3 is already out
// of range.
std::optional<int> skippedIndex(const Json &entry, int sentCount)
{
    const Json &value = at(entry, "index");
    std::optional<qint64> index;
    if (value.is_number_integer()) {
        index = value.get<qint64>();
    } else if (value.is_number_float()) {
        const double d = value.get<double>();
        // Infinity equals its own truncation, so the finite test is what keeps it from being
        // converted to an integer.
        if (std::isfinite(d) && d == std::trunc(d))
            index = qint64(d);
    } else if (value.is_string()) {
        index = parseWholeText(retailS(value));
    }
    // The range is checked on the 64-bit value: narrowed to int first, 4294967296 would typically
    // turn into 0 and name the wrong line.
    if (!index || *index < 0 || *index >= sentCount)
        return std::nullopt;
    return int(*index);
}

LinePairing pairByContent(const QList<Json> &sentItems, const QList<Json> &replyLines)
{
    LinePairing pairing;
    // Marks reply lines already used, so two identical sent lines get different partners. Sent A,
    // A against reply A, B, A gives the indexes 0 and 2 and leaves 1 unmatched.
    QList<bool> taken(replyLines.size(), false);
    for (const Json &sent : sentItems) {
        int match = -1;
        for (int r = 0; r < replyLines.size() && match < 0; ++r) {
            if (!taken[r] && sameContent(sent, replyLines[r]))
                match = r;
        }
        if (match >= 0)
            taken[match] = true;
        // Appended even when it is -1, so that position i here always belongs to sent item i.
        pairing.replyIndexOf.append(match);
    }
    // Walking the reply from the start gives the leftover indexes in ascending order.
    for (int r = 0; r < replyLines.size(); ++r) {
        if (!taken[r])
            pairing.unmatchedReply.append(r);
    }
    return pairing;
}
