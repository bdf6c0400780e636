/*
 * Translates between the server's JSON and the retail order's display types. On the way in, render
 * walks the snapshot and hands each line object to line, and both read values through num, whole
 * and str, so a missing or oddly typed field becomes a default instead of an error. On the way
 * out, the payload builders make the body of one command each. The functions keep no state, so
 * they can be called in any order.
 */
#include "retail_canonical.h"

#include "utils/json_read.h"

#include <cmath>

qint64 CanonicalRender::itemCount() const
{
    qint64 n = 0;
    for (const CanonicalLine &l : lines)
        n += l.qty;
    return n;
}

namespace RetailCanonical {

double num(const Json &value, double fallback)
{
    if (const auto n = JsonNumber::fromJson(value))
        return n->toDouble();
    if (const auto parsed = parseNumberText(str(value)))
        return parsed->toDouble();
    return fallback;
}

qint64 whole(const Json &value, qint64 fallback)
{
    // A whole number is converted directly, without a detour through double. A fraction is cut
    // toward zero, so 2.9 gives 2 and -2.9 gives -2; a value that is not finite gives the
    // fallback.
    if (const auto n = JsonNumber::fromJson(value)) {
        if (n->isWhole())
            return n->toInt();
        const double v = std::trunc(n->toDouble());
        return std::isfinite(v) ? qint64(v) : fallback;
    }
    return parseWholeText(str(value)).value_or(fallback);
}

QString str(const Json &value) { return jsonValueText(value); }

QString promoLabel(const Json &promo)
{
    if (!promo.is_object())
        return {};
    const QString label = str(at(promo, "label")).trimmed();
    return label.isEmpty() ? str(at(promo, "name")).trimmed() : label;
}

CanonicalLine line(const Json &object)
{
    CanonicalLine out;
    // The optional stays unset when there is no id, which keeps "no id" apart from an empty one;
    // the lot and the price override below work the same way.
    if (const Json *id = findPresent(object, "line_id"))
        out.lineId = str(*id);
    out.skuId = str(at(object, "sku_id"));
    out.name = str(at(object, "name"));
    out.unit = str(at(object, "unit"));
    out.qty = whole(at(object, "qty"));
    out.unitPrice = num(at(object, "unit_price"));
    // The product is used only when "line_total" yields no number. It takes the unrounded
    // quantity: 1.5 at 10000 gives 15000, although qty above holds 1.
    out.lineTotal = num(at(object, "line_total"), num(at(object, "qty")) * out.unitPrice);
    if (const Json *lot = findPresent(object, "lot_id"))
        out.lotId = str(*lot);
    if (const Json *price = findPresent(object, "price_override"))
        out.priceOverride = num(*price);
    const Json &promo = at(object, "promo");
    if (promo.is_object()) {
        out.promoLabel = promoLabel(promo);
        out.promoAmount = num(at(promo, "amount"));
    }
    return out;
}

CanonicalRender render(const Json &snapshot)
{
    CanonicalRender out;
    const Json &lines = at(snapshot, "priced_lines");
    if (lines.is_array()) {
        for (const Json &l : lines) {
            if (l.is_object())
                out.lines.append(line(l));
        }
    }
    // Totals are read even when the snapshot has no lines, and they are never summed from the
    // lines.
    const Json &pricing = at(snapshot, "pricing");
    out.subtotal = num(at(pricing, "subtotal"));
    out.discount = num(at(pricing, "discount"));
    out.lineDiscount = num(at(pricing, "lineDiscount"));
    out.orderDiscount = num(at(pricing, "orderDiscount"));
    out.total = num(at(pricing, "total"));
    return out;
}

// Adds one unit at a time; "lot_id" is left out altogether when no lot was chosen.
Json addLinePayload(const QString &skuId, const std::optional<QString> &lotId)
{
    Json p = Json::object();
    p["sku_id"] = sstr(skuId);
    p["qty"] = 1;
    if (lotId)
        p["lot_id"] = sstr(*lotId);
    return p;
}

Json changeQtyPayload(const QString &lineId, qint64 qty)
{
    Json p = Json::object();
    p["line_id"] = sstr(lineId);
    p["qty"] = std::int64_t(qty);
    return p;
}

Json removeLinePayload(const QString &lineId)
{
    Json p = Json::object();
    p["line_id"] = sstr(lineId);
    return p;
}

Json setNotePayload(const QString &note)
{
    Json p = Json::object();
    p["note"] = sstr(note);
    return p;
}

// 5000.0 goes as 5000, while 2500.5 stays a double. The 9e15 bound keeps the cast within 64 bits;
// larger or non-finite amounts are stored as the double they are.
Json setManualDiscountPayload(double amount)
{
    Json p = Json::object();
    // Whole amounts go as whole numbers.
    if (std::isfinite(amount) && amount == std::trunc(amount) && std::abs(amount) < 9e15)
        p["manual_discount"] = std::int64_t(amount);
    else
        p["manual_discount"] = amount;
    return p;
}

Json applyPromotionPayload(const QString &voucherId)
{
    Json p = Json::object();
    p["voucher_id"] = sstr(voucherId);
    return p;
}

Json removePromotionPayload() { return Json::object(); }

// The "customer" key is written in both cases, so an explicit null travels when there is no
// customer.
Json setCustomerPayload(const std::optional<Json> &checkoutCustomer)
{
    Json p = Json::object();
    p["customer"] = checkoutCustomer ? *checkoutCustomer : Json(nullptr);
    return p;
}

} // namespace RetailCanonical
