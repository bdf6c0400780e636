/*
 * Holds one document line: a shared read-only item plus quantity, cost, lot and dates as editable
 * texts. The constructor chooses a unit and, unless a cost was given, fills the cost through
 * selectUnit, which also serves later unit changes. Totals and base-unit values are worked out
 * from the current texts on demand, so there is no stored result to refresh after an edit.
 */
#include "kv_doc_line.h"

#include "utils/kv_numbers.h"

#include <QSet>

namespace {

const Json &kvKey(const Json &object, const char *key) { return at(object, key); }

// Whole times whole stays whole while it fits; anything else is real.
JsonNumber kvTimes(const JsonNumber &a, const JsonNumber &b)
{
    if (a.isWhole() && b.isWhole()) {
        qint64 product = 0;
        // The builtin returns true on overflow. The product then goes through double, which may
        // lose the lowest digits but does not wrap around.
        if (!__builtin_mul_overflow(a.toInt(), b.toInt(), &product))
            return JsonNumber(product);
    }
    return JsonNumber(a.toDouble() * b.toDouble());
}

// A whole result when whole divides whole exactly (240000 / 24 is 10000), a real one otherwise.
JsonNumber kvDivide(const JsonNumber &a, const JsonNumber &b)
{
    // The zero test has to come before the remainder, as an integer remainder by zero is
    // undefined.
    if (a.isWhole() && b.isWhole() && b.toInt() != 0 && a.toInt() % b.toInt() == 0)
        return JsonNumber(a.toInt() / b.toInt());
    return JsonNumber(a.toDouble() / b.toDouble());
}

} // namespace

// A null item becomes an empty object, so the methods can dereference m_item without a check.
KvDocLine::KvDocLine(std::shared_ptr<const Json> item, QString stockType, JsonNumber qty, Options options)
    : m_item(item ? std::move(item) : std::make_shared<const Json>(Json::object())),
      m_stockType(std::move(stockType)),
      m_qty(std::make_unique<KvEditableText>(kvNumText(qty))),
      m_cost(std::make_unique<KvEditableText>(options.initialCost ? kvNumText(*options.initialCost) : QString())),
      m_lot(std::make_unique<KvEditableText>(options.lot)),
      m_mfg(std::make_unique<KvEditableText>(options.mfg)),
      m_exp(std::make_unique<KvEditableText>(options.exp))
{
    // The unit comes from the options first, then from "_picked_unit", then from the item's own
    // "unit".
    const QString picked = kvs(kvKey(*m_item, "_picked_unit"));
    if (!options.initialUnit.isEmpty())
        m_selectedUnit = options.initialUnit;
    else if (!picked.isEmpty())
        m_selectedUnit = picked;
    else
        m_selectedUnit = kvs(kvKey(*m_item, "unit"));
    // Skipped when a cost was given, because selectUnit could overwrite it.
    if (!options.initialCost)
        selectUnit(m_selectedUnit);
}

// Copies the item, so later changes to the caller's JSON do not reach this line.
KvDocLine::KvDocLine(const Json &item, QString stockType, JsonNumber qty, Options options)
    : KvDocLine(std::make_shared<const Json>(item), std::move(stockType), qty, std::move(options))
{
}

void KvDocLine::selectUnit(const QString &unit)
{
    m_selectedUnit = unit;
    const Json &units = kvKey(*m_item, "units");
    if (!units.is_array())
        return;
    for (const Json &u : units) {
        if (!u.is_object() || kvs(kvKey(u, "name")) != unit)
            continue;
        const JsonNumber cost = kvn(kvKey(u, "cost"));
        // An entry without a cost above 0 is passed over, and the search goes on to a later one of
        // the same name.
        if (cost.toDouble() > 0) {
            m_cost->setText(kvNumText(cost));
            return;
        }
    }
    // Reached when no entry of that name has a usable cost. The base unit then takes the item's
    // own cost; for another unit the cost text stays as it was.
    if (unit == kvs(kvKey(*m_item, "unit")))
        m_cost->setText(kvNumText(kvn(kvKey(*m_item, "cost"))));
}

QStringList KvDocLine::availableUnits() const
{
    QStringList out;
    QSet<QString> seen;
    const auto add = [&](const QString &name) {
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            out.append(name);
        }
    };
    // The order of the calls is the order of the list. With "box" selected, base unit "can" and
    // units can, box, tray, the result is box, can, tray.
    add(m_selectedUnit);
    add(kvs(kvKey(*m_item, "unit")));
    const Json &units = kvKey(*m_item, "units");
    if (units.is_array()) {
        for (const Json &u : units) {
            if (u.is_object())
                add(kvs(kvKey(u, "name")));
        }
    }
    return out;
}

QString KvDocLine::code() const
{
    const QString code = kvs(kvKey(*m_item, "code"));
    // The first that is not empty wins: code, then barcode, then id.
    if (!code.isEmpty())
        return code;
    const QString barcode = kvs(kvKey(*m_item, "barcode"));
    return barcode.isEmpty() ? kvs(kvKey(*m_item, "id")) : barcode;
}

QString KvDocLine::name() const { return kvs(kvKey(*m_item, "name")); }

JsonNumber KvDocLine::lineTotal() const
{
    // Text that cannot be read counts as 0 here, whereas baseQty and baseUnitCost give no value
    // for it.
    return kvTimes(kvParseNum(m_qty->text()).value_or(JsonNumber(0)),
                   kvParseNum(m_cost->text()).value_or(JsonNumber(0)));
}

std::optional<QString> KvDocLine::costWarning() const
{
    return kvImplausibleAmountReason(kvParseNum(m_cost->text()).value_or(JsonNumber(0)).toDouble());
}

JsonNumber KvDocLine::stock() const { return kvn(kvKey(*m_item, "stock")); }

std::optional<JsonNumber> KvDocLine::unitFactor() const
{
    // No selected unit counts as the base unit, whose factor is 1.
    if (m_selectedUnit.isEmpty() || m_selectedUnit == kvs(kvKey(*m_item, "unit")))
        return JsonNumber(1);
    const Json &units = kvKey(*m_item, "units");
    if (!units.is_array())
        return std::nullopt;
    for (const Json &u : units) {
        if (!u.is_object() || kvs(kvKey(u, "name")) != m_selectedUnit)
            continue;
        const JsonNumber factor = kvn(kvKey(u, "factor"));
        // The factor says how many base units make one selected unit. Without one above 0 the
        // result is none rather than 1, so callers cannot mistake an unknown conversion for an
        // equal one.
        if (factor.toDouble() > 0)
            return factor;
    }
    return std::nullopt;
}

std::optional<JsonNumber> KvDocLine::baseQty() const
{
    const auto factor = unitFactor();
    const auto qty = kvParseNum(m_qty->text());
    if (!factor || !qty)
        return std::nullopt;
    // 2 boxes with a factor of 24 are 48 base units.
    return kvTimes(*qty, *factor);
}

std::optional<JsonNumber> KvDocLine::baseUnitCost() const
{
    const auto factor = unitFactor();
    const auto cost = kvParseNum(m_cost->text());
    if (!factor || !cost)
        return std::nullopt;
    // The opposite direction to baseQty: a dearer large unit is split over its base units.
    // unitFactor gives only values above 0, so this never divides by zero.
    return kvDivide(*cost, *factor);
}
