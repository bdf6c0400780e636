/*
 * Reads the server's records for the point of sale (branches, users, shifts, menu items, tables)
 * and prices and writes cart lines. A record that is not an object throws ModelParseError, as does
 * a field read through strictText with the wrong type; other fields are converted or fall back to
 * a default. Several fields accept alternative key names, tried in the order listed. Zones have no
 * records of their own here and are collected from the tables.
 */
#include "models/pos_models.h"

#include "l10n.h"
#include "utils/json_read.h"

namespace {

using Keys = std::initializer_list<const char *>;

// Needs at least one key. The message names the first key of the list even if the value came from
// a later one, for example "name": expected text, got number.
[[noreturn]] void typeError(Keys keys, const char *expected, const Json &got)
{
    throw ModelParseError(std::string("\"") + *keys.begin() + "\": expected " + expected + ", got "
                          + got.type_name());
}

QString strictText(const Json &json, Keys keys, const QString &fallback = {})
{
    const Json &v = firstPresent(json, keys);
    // Null takes the fallback and does not throw; only a value of another type does. An empty
    // string is kept as it is.
    if (v.is_null())
        return fallback;
    if (!v.is_string())
        typeError(keys, "text", v);
    return qstr(v.get_ref<const std::string &>());
}

QString retailTextOf(const Json &json, Keys keys, const QString &fallback = {})
{
    const Json &v = firstPresent(json, keys);
    return v.is_null() ? fallback : retailS(v);
}

// Keeps "not sent" apart from an empty text, which retailTextOf cannot do with its default
// fallback.
std::optional<QString> textOrNone(const Json &json, Keys keys)
{
    const Json &v = firstPresent(json, keys);
    if (v.is_null())
        return std::nullopt;
    return retailS(v);
}

bool flagOf(const Json &json, Keys keys, bool fallback)
{
    const Json &v = firstPresent(json, keys);
    return v.is_null() ? fallback : retailB(v);
}

double doubleValue(const Json &json, Keys keys)
{
    return _doubleValue(firstPresent(json, keys));
}

void requireObject(const Json &json)
{
    if (!json.is_object())
        throw ModelParseError(std::string("expected an object, got ") + json.type_name());
}

} // namespace

// Falls back to 0 for null and for anything whose text is not a number, so a missing amount looks
// the same as a real 0. Use TableModel::money where the two must differ.
double _doubleValue(const Json &value)
{
    if (const auto n = JsonNumber::fromJson(value))
        return n->toDouble();
    if (value.is_null())
        return 0;
    return parseNumberText(jsonText(value)).value_or(JsonNumber(0)).toDouble();
}

Branch Branch::fromJson(const Json &json)
{
    requireObject(json);
    Branch b;
    b.id = strictText(json, {"id"});
    b.name = strictText(json, {"name"});
    b.code = strictText(json, {"code"});
    b.address = strictText(json, {"address"});
    return b;
}

User User::fromJson(const Json &json)
{
    requireObject(json);
    User u;
    // A user without an id is identified by the username, which also stands in for a missing name.
    u.id = retailTextOf(json, {"id", "username"});
    u.name = retailTextOf(json, {"name", "username"});
    u.username = strictText(json, {"username"});
    u.role = strictText(json, {"role"});
    u.lang = L10n::clean(retailTextOf(json, {"lang"}, QStringLiteral("vi")));
    const Json &perms = firstPresent(json, {"perms", "permissions"});
    if (perms.is_array()) {
        // Each permission is taken as text whatever its type; if the value is not an array the
        // user simply has none.
        for (const Json &p : perms)
            u.perms.append(jsonText(p));
    }
    // Not kept, but a branch id of the wrong type means the record is not what we think it is.
    strictText(json, {"branch_id"});
    return u;
}

Shift Shift::fromJson(const Json &json)
{
    requireObject(json);
    Shift sh;
    sh.id = retailTextOf(json, {"id"});
    sh.cashier = retailTextOf(json, {"cashier", "user_name"});
    sh.openingCash = doubleValue(json, {"opening_cash", "opening_balance"});
    sh.openedAt = retailTextOf(json, {"opened_at"});
    sh.closedAt = textOrNone(json, {"closed_at"});
    sh.closingCash = doubleValue(json, {"closing_cash", "closing_balance"});
    sh.expectedCash = doubleValue(json, {"expected_cash", "expected_balance"});
    return sh;
}

Modifier Modifier::fromJson(const Json &json)
{
    requireObject(json);
    Modifier m;
    m.name = retailTextOf(json, {"name", "label"});
    m.price = doubleValue(json, {"sale_price", "price", "unit_price"});
    return m;
}

Json Modifier::toJson() const
{
    // Writes "price", which fromJson accepts after "sale_price", so a modifier written here reads
    // back with the same name and price.
    return Json{{"name", sstr(name)}, {"price", price}};
}

MenuItem MenuItem::fromJson(const Json &json)
{
    requireObject(json);
    MenuItem m;
    m.id = retailTextOf(json, {"id"});
    m.code = retailTextOf(json, {"code", "sku"});
    m.name = retailTextOf(json, {"name"});
    // The order decides the price: with sale_price 45000 and price 50000 the item costs 45000.
    m.price = doubleValue(json, {"sale_price", "price", "unit_price"});
    m.vatRate = doubleValue(json, {"vat_rate"});
    m.categoryId = retailTextOf(json, {"category_id", "category"});
    m.imageUrl = retailTextOf(json, {"image_url", "image"});
    const Json &mods = firstPresent(json, {"modifiers", "toppings"});
    if (mods.is_array()) {
        for (const Json &e : mods) {
            // Must come before Modifier::fromJson, which throws on a non-object; one stray element
            // would otherwise lose the whole menu item.
            if (!e.is_object())
                continue;
            // Add-ons travel in the same list but are sold as their own lines.
            if (retailS(at(e, "group")) == u"__addon__")
                continue;
            m.modifiers.append(Modifier::fromJson(e));
        }
    }
    m.isRetail = flagOf(json, {"is_retail"}, false);
    // The defaults differ: without the key an item counts as available, but not as retail.
    m.available = flagOf(json, {"available"}, true);
    m.availabilityReason = textOrNone(json, {"availability_reason"});
    return m;
}

Category Category::fromJson(const Json &json)
{
    requireObject(json);
    Category c;
    c.id = retailTextOf(json, {"id"});
    c.name = retailTextOf(json, {"name"});
    return c;
}

// Like _doubleValue, but gives none for null or unreadable text, so each caller can choose its own
// fallback.
std::optional<double> TableModel::money(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (const auto n = JsonNumber::fromJson(value))
        return n->toDouble();
    if (const auto n = parseNumberText(jsonText(value)))
        return n->toDouble();
    return std::nullopt;
}

qint64 TableModel::count(const Json &value)
{
    if (const auto n = JsonNumber::fromJson(value))
        return n->toInt();
    // Text must be a whole number: "3" counts as 3, "2.0" as 0. Null becomes an empty text and so
    // gives 0.
    return parseWholeText(value.is_null() ? QString() : jsonText(value)).value_or(0);
}

TableModel TableModel::fromJson(const Json &json)
{
    requireObject(json);
    TableModel t;
    t.id = retailTextOf(json, {"id"});
    t.code = retailTextOf(json, {"code"});
    t.name = retailTextOf(json, {"name"});
    // Zone and zone id stand in for each other, so a table that sends only one of them has both
    // filled.
    t.zoneId = retailTextOf(json, {"zone_id", "zone"});
    t.zone = retailTextOf(json, {"zone", "zone_id"});
    // -1 marks a table without a position, because 0 is a possible coordinate.
    t.posX = money(firstPresent(json, {"pos_x"})).value_or(-1);
    t.posY = money(firstPresent(json, {"pos_y"})).value_or(-1);
    t.status = retailTextOf(json, {"status"}, QStringLiteral("empty"));
    // A blank id names no order: loading it would ask for the order list's path.
    const auto orderId = textOrNone(json, {"active_order_id", "current_order_id", "order_id"});
    if (orderId && !orderId->trimmed().isEmpty())
        t.orderId = orderId;
    // A total is read only for a table with an order, and a total of 0 or less is left out, so
    // orderTotal is either above 0 or none.
    if (t.orderId) {
        const auto total = money(firstPresent(json, {"active_order_total", "current_total", "amount"}));
        if (total && *total > 0)
            t.orderTotal = total;
    }
    t.call = retailTextOf(json, {"call"});
    t.itemsCount = count(firstPresent(json, {"items_count"}));
    t.itemsDone = count(firstPresent(json, {"items_done"}));
    const Json &prebill = firstPresent(json, {"prebill_printed"});
    // Only true, the number 1 and the text "1" count as printed; 2 or "true" do not.
    t.prebillPrinted = (prebill.is_boolean() && prebill.get<bool>())
        || (prebill.is_number() && prebill.get<double>() == 1)
        || (prebill.is_string() && prebill.get_ref<const std::string &>() == "1");
    return t;
}

QList<Zone> Zone::fromTables(const Json &tables)
{
    QList<Zone> zones;
    if (!tables.is_array())
        return zones;
    for (const Json &table : tables) {
        const Json &zone = firstPresent(table, {"zone"});
        if (zone.is_null())
            continue;
        const QString name = jsonText(zone);
        // Keeps the first occurrence only, so tables in zones A, B, A give A, B in that order. The
        // zone's text serves as both id and name.
        const bool seen = std::any_of(zones.cbegin(), zones.cend(), [&](const Zone &z) { return z.id == name; });
        if (!seen)
            zones.append(Zone{name, name});
    }
    return zones;
}

double CartItem::listedUnitPrice() const
{
    double p = menuItem.price;
    for (const Modifier &m : mods)
        p += m.price;
    return p;
}

double CartItem::unitPrice() const
{
    // A set price replaces the whole unit price, modifiers included, and is not added to them. The
    // test is whether a price is set, so a price of 0 makes the line free.
    return price ? *price : listedUnitPrice();
}

bool CartItem::hasPriceOverride() const
{
    // A set price equal to the listed one is not an override: an item of 30000 with a 5000
    // modifier lists at 35000, and a price of 35000 gives false.
    return price && *price != listedUnitPrice();
}

Json CartItem::toJson() const
{
    Json modsJson = Json::array();
    for (const Modifier &m : mods)
        modsJson.push_back(m.toJson());
    // unit_price is the bare item price, while line_total includes the modifiers or the set price.
    // An item of 30000 with one 5000 modifier and quantity 2 sends unit_price 30000 and line_total
    // 70000; with a set price of 32000 the total is 64000.
    return Json{{"id", sstr(menuItem.id)},
                {"sku", sstr(menuItem.code)},
                {"name", sstr(menuItem.name)},
                {"qty", std::int64_t(qty)},
                {"unit_price", menuItem.price},
                {"line_total", unitPrice() * double(qty)},
                {"notes", sstr(note)},
                {"mods", modsJson}};
}
