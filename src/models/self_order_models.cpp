/*
 * Builds tables, add-ons, option groups and menu items from self-order JSON rows and prices a
 * single cart unit. SoMenuItem::fromJson reads its groups through SoOptionGroup, which reads its
 * options through SoOptionItem; unavailable entries are dropped on the way, and so are groups left
 * with no options. Two integer readers serve different fields and differ on text: soIntValue
 * accepts decimals and truncates them, while soMenuIntValue takes plain whole numbers only.
 */
#include "models/self_order_models.h"

#include "utils/json_read.h"

#include <cmath>
#include <limits>

namespace {

QString textAt(const Json &row, const char *key)
{
    const Json *v = findPresent(row, key);
    return v ? soText(*v) : QString();
}

// Keeps an absent key apart from an empty text, which textAt merges into one empty string.
std::optional<QString> optionalTextAt(const Json &row, const char *key)
{
    const Json *v = findPresent(row, key);
    if (!v)
        return std::nullopt;
    return soText(*v);
}

// Only the boolean false hides an option or add-on; the text "false" or the number 0 do not.
bool availableAt(const Json &row)
{
    const Json *v = findPresent(row, "available");
    return !(v && v->is_boolean() && !v->get<bool>());
}

// "sale_price" when present (a sale price of 0 counts), else "price".
qint64 salePriceAt(const Json &row)
{
    const Json *sale = findPresent(row, "sale_price");
    if (sale)
        return soIntValue(*sale);
    const Json *price = findPresent(row, "price");
    return price ? soIntValue(*price) : 0;
}

// Drops the fraction toward zero, so 12.9 gives 12 and -12.9 gives -12; NaN and infinities give 0.
// The limits are tested before the cast because casting an out-of-range double is undefined. The
// comparison is >= since the qint64 maximum rounds up to 2^63 as a double, which no longer fits.
qint64 truncated(double d)
{
    if (!std::isfinite(d))
        return 0;
    const double t = std::trunc(d);
    if (t >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (t <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return qint64(t);
}

// Expects a JSON integer. Unsigned values above the qint64 maximum are capped, as a plain
// conversion would turn them negative.
qint64 wholeOf(const Json &value)
{
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        return u > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                      : qint64(u);
    }
    return value.get<std::int64_t>();
}

} // namespace

// Numbers, arrays and objects come back as their JSON text, so a numeric id of 12 reads as "12".
QString soText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return {};
    case Json::value_t::string:
        return qstr(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return qstr(value.dump());
    }
}

qint64 soIntValue(const Json &value)
{
    // Integers are handled before doubles because a double cannot hold every whole number above
    // 2^53.
    if (value.is_number_integer())
        return wholeOf(value);
    if (value.is_number_float())
        return truncated(value.get<double>());
    bool ok = false;
    // Text goes through a double, so "12.9" gives 12 and "1e3" gives 1000. Null, booleans and
    // other text give 0.
    const double d = soText(value).toDouble(&ok);
    return ok ? truncated(d) : 0;
}

qint64 soMenuIntValue(const Json &value)
{
    if (value.is_number_integer())
        return wholeOf(value);
    if (value.is_number_float())
        return truncated(value.get<double>());
    bool ok = false;
    // Stricter than soIntValue for text: "12.9" gives 0 here, although the JSON number 12.9 still
    // gives 12.
    const qint64 n = soText(value).trimmed().toLongLong(&ok, 10);
    return ok ? n : 0;
}

// Unreadable or non-finite text gives -1 rather than 0, so a missing position stays distinct from
// a real coordinate of 0.
double SoTableModel::num(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    bool ok = false;
    const double d = soText(value).toDouble(&ok);
    return ok && std::isfinite(d) ? d : -1;
}

SoTableModel SoTableModel::fromJson(const Json &row)
{
    SoTableModel t;
    t.id = textAt(row, "id");
    t.name = findPresent(row, "name") ? textAt(row, "name") : textAt(row, "code");
    t.zone = findPresent(row, "zone_id") ? textAt(row, "zone_id") : textAt(row, "zone");
    // The key is checked first because operator[] on a const JSON object must not be used with an
    // absent key. The null passed instead ends as -1.
    t.posX = num(row.is_object() && row.contains("pos_x") ? row["pos_x"] : Json());
    t.posY = num(row.is_object() && row.contains("pos_y") ? row["pos_y"] : Json());
    // Without a status in the row, the struct's own default stays.
    if (findPresent(row, "status"))
        t.status = textAt(row, "status");
    return t;
}

SoOptionItem SoOptionItem::fromJson(const Json &row)
{
    SoOptionItem o;
    o.key = textAt(row, "key");
    o.name = textAt(row, "name");
    o.price = salePriceAt(row);
    o.available = availableAt(row);
    o.refItemId = textAt(row, "ref_item_id");
    return o;
}

SoOptionGroup SoOptionGroup::fromJson(const Json &row)
{
    SoOptionGroup g;
    g.key = textAt(row, "key");
    g.name = textAt(row, "name");
    const Json *position = findPresent(row, "position");
    // Only the exact string "bottom" changes the position; other values keep the struct's default,
    // and the mode below works the same way with "combo".
    if (position && position->is_string() && position->get_ref<const std::string &>() == "bottom")
        g.position = QStringLiteral("bottom");
    const Json *mode = findPresent(row, "mode");
    if (mode && mode->is_string() && mode->get_ref<const std::string &>() == "combo")
        g.mode = QStringLiteral("combo");
    const Json *min = findPresent(row, "min");
    g.min = min ? soIntValue(*min) : 0;
    const Json *max = findPresent(row, "max");
    g.max = max ? soIntValue(*max) : 0;
    const Json *options = findPresent(row, "options");
    if (options && options->is_array()) {
        for (const Json &entry : *options) {
            if (!entry.is_object())
                continue;
            SoOptionItem o = SoOptionItem::fromJson(entry);
            if (o.available)
                g.options.append(std::move(o));
        }
    }
    return g;
}

SoAddon SoAddon::fromJson(const Json &row)
{
    SoAddon a;
    a.key = textAt(row, "key");
    a.name = textAt(row, "name");
    a.price = salePriceAt(row);
    a.available = availableAt(row);
    return a;
}

SoMenuItem SoMenuItem::fromJson(const Json &row, const QHash<QString, QString> &categoryNames)
{
    SoMenuItem m;
    m.id = textAt(row, "id");
    m.name = textAt(row, "name");
    const Json *price = findPresent(row, "price");
    // Takes "price" alone; unlike options and add-ons, an item's "sale_price" is not consulted.
    m.price = price ? soMenuIntValue(*price) : 0;
    m.code = optionalTextAt(row, "code");
    m.barcode = optionalTextAt(row, "barcode");
    const QString category = textAt(row, "category");
    // A category text wins. Otherwise the id is looked up in categoryNames, and an id not found
    // there is used as the category itself.
    if (!category.isEmpty()) {
        m.category = category;
    } else if (const Json *categoryId = findPresent(row, "category_id")) {
        const QString id = soText(*categoryId);
        m.category = categoryNames.value(id, id);
    }
    m.image = optionalTextAt(row, "image");
    m.emoji = optionalTextAt(row, "emoji");
    const Json *sla = findPresent(row, "sla_minutes");
    m.slaMinutes = sla ? soMenuIntValue(*sla) : 0;
    // Kept as raw JSON, and only when it is an array; the entries are not checked.
    if (const Json *v = findPresent(row, "ingredients"); v && v->is_array())
        m.ingredients = *v;
    if (const Json *v = findPresent(row, "allergens"); v && v->is_array())
        m.allergens = *v;
    if (const Json *v = findPresent(row, "addons"); v && v->is_array()) {
        for (const Json &entry : *v) {
            if (!entry.is_object())
                continue;
            SoAddon a = SoAddon::fromJson(entry);
            // An add-on also needs a name, a condition not applied to options.
            if (a.available && !a.name.isEmpty())
                m.addons.append(std::move(a));
        }
    }
    if (const Json *v = findPresent(row, "option_groups"); v && v->is_array()) {
        for (const Json &entry : *v) {
            if (!entry.is_object())
                continue;
            SoOptionGroup g = SoOptionGroup::fromJson(entry);
            if (!g.options.isEmpty())
                m.optionGroups.append(std::move(g));
        }
    }
    return m;
}

// The price of one unit, before quantity: an item at 45000 with a 5000 modifier and a 10000 combo
// child gives 60000.
qint64 SoCartItem::singlePrice() const
{
    qint64 sum = item.price;
    for (const SoModifierOption &m : modifiers)
        sum += m.price;
    for (const SoComboChild &c : comboChildren)
        sum += c.price;
    return sum;
}
