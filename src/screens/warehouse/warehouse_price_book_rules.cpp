/*
 * Reads price book rows and typed texts, and builds the JSON of a price change. A typed price or
 * VAT goes through readPrice and readVat, which return either a value or a message;
 * generalPriceBody then shapes the request, holdsChange tells whether a row already carries it,
 * and withGeneralPrice applies it to a row. The functions keep no state, and the tax arithmetic
 * itself is left to SkuPrice.
 */
#include "warehouse_price_book_rules.h"

#include "models/sku_price.h"
#include "utils/json_read.h"
#include "utils/search.h"
#include "utils/kv_numbers.h"

#include <cmath>

namespace PriceBookRules {

namespace {

// Whole đồng, halves away from zero.
qint64 wholeDong(double v) { return qint64(std::llround(v)); }

// Whole values become JSON integers, so 120000 is not written as 120000.0, while 5.5 stays a
// double. Below 9e15 a double still holds each whole number exactly and the cast cannot overflow.
Json numberJson(double v)
{
    return v == std::floor(v) && std::abs(v) < 9e15 ? Json(std::int64_t(v)) : Json(v);
}

} // namespace

bool pricesBeforeVat(const Json &row) { return !SkuPrice::includesVat(at(row, "price_includes_vat")); }

std::optional<double> vatOf(const Json &row) { return SkuPrice::rateOf(at(row, "vat")); }

qint64 salePrice(const Json &row, double value) { return SkuPrice::saleOf(row, value); }

QString vatLabel(const Json &vat)
{
    // Only null or blank text means not subject to VAT; a rate of 0 goes on and gets a percent
    // label.
    if (vat.is_null() || (vat.is_string() && kvs(vat).trimmed().isEmpty()))
        return QStringLiteral("KCT");
    return kvNumText(kvn(vat).toDouble()) + QLatin1Char('%');
}

bool passes(const Json &row, const Filters &f)
{
    // Accents count here, but not how they were typed: both sides in one normal form.
    const QString q = composedText(f.search.trimmed().toLower());
    if (!q.isEmpty()) {
        // The spaces keep the end of one field and the start of the next from forming a word that
        // neither holds.
        const QString hay = composedText((kvs(at(row, "code")) + QLatin1Char(' ') + kvs(at(row, "name"))
                                          + QLatin1Char(' ') + kvs(at(row, "barcode")))
                                             .toLower());
        if (!hay.contains(q))
            return false;
    }
    if (!f.category.isEmpty() && kvs(at(row, "category")) != f.category)
        return false;
    const double s = kvn(at(row, "stock"));
    const double m = kvn(at(row, "min_stock"));
    // Stock equal to the minimum counts as below: 5 with a minimum of 5 passes "below" and fails
    // "above". Negative stock counts as "out".
    if ((f.stock == QLatin1String("below") && !(s <= m)) || (f.stock == QLatin1String("above") && !(s > m))
        || (f.stock == QLatin1String("instock") && !(s > 0)) || (f.stock == QLatin1String("out") && !(s <= 0)))
        return false;
    // The comparison needs both a condition and a column; with one of them empty it filters
    // nothing. With price 120000 and cost 72000, "gt" on "cost" keeps the row and "lte" drops it.
    if (!f.condition.isEmpty() && !f.column.isEmpty()) {
        const double price = kvn(at(row, "price"));
        const double other = kvn(at(row, f.column == QLatin1String("cost") ? "cost" : "last_in_cost"));
        const bool ok = f.condition == QLatin1String("lt")    ? price < other
                        : f.condition == QLatin1String("lte") ? price <= other
                        : f.condition == QLatin1String("eq")  ? price == other
                        : f.condition == QLatin1String("gt")  ? price > other
                                                              : true;
        if (!ok)
            return false;
    }
    return true;
}

QMap<QString, int> categoryCounts(const QList<Json> &rows)
{
    QMap<QString, int> counts;
    for (const Json &row : rows) {
        const QString c = kvs(at(row, "category"));
        if (!c.isEmpty())
            ++counts[c];
    }
    return counts;
}

PriceInput readPrice(const QString &text, bool named)
{
    PriceInput in;
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        if (named)
            in.clear = true;
        else
            in.error = QStringLiteral("Nhập đơn giá");
        return in;
    }
    const auto n = kvParseNum(t);
    // Zero is an accepted price; text that is no number, a negative one and an infinite one share
    // one message.
    if (!n || !std::isfinite(n->toDouble()) || n->toDouble() < 0) {
        in.error = QStringLiteral("Giá không hợp lệ");
        return in;
    }
    in.price = n->toDouble();
    return in;
}

VatInput readVat(const QString &text)
{
    VatInput in;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return in;
    const auto n = kvParseNum(t);
    // Both ends are allowed. A typed 0 gives a rate of 0, which stays distinct from the missing
    // rate of an empty text.
    if (!n || n->toDouble() < 0 || n->toDouble() > 100) {
        in.error = QStringLiteral("VAT không hợp lệ (0–100, để trống nếu không chịu thuế)");
        return in;
    }
    in.rate = n->toDouble();
    return in;
}

Json generalPriceBody(double price, std::optional<double> vat, bool includesVat, const Json &version)
{
    Json body = Json::object();
    body["price"] = numberJson(price);
    body["vat"] = vat ? numberJson(*vat) : Json(nullptr);
    body["price_includes_vat"] = includesVat;
    if (!version.is_null())
        body["version"] = version;
    return body;
}

std::optional<double> rateOf(const QVariant &answer)
{
    // Without this test a null answer would convert to 0 and turn "not subject to VAT" into a 0%
    // rate.
    if (!answer.isValid() || answer.isNull())
        return std::nullopt;
    return answer.toDouble();
}

bool holdsChange(const Json &row, bool named, bool clear, double price, std::optional<double> vat, bool includesVat)
{
    if (!row.is_object())
        return false;
    if (named) {
        const Json &own = at(row, "book_price");
        // A book's own price is compared in whole đồng: a typed 119999.6 matches a stored 120000.
        // The general price below is compared exactly as given.
        return clear ? own.is_null() : !own.is_null() && kvn(own).toDouble() == double(wholeDong(price));
    }
    // Two missing rates are equal, but a missing rate never equals 0, so a change from no VAT to
    // 0% is still seen as a change.
    return kvn(at(row, "price")).toDouble() == price && vatOf(row) == vat && pricesBeforeVat(row) == !includesVat;
}

Json withGeneralPrice(Json row, double price, std::optional<double> vat, bool includesVat)
{
    row["price"] = numberJson(price);
    row["vat"] = vat ? numberJson(*vat) : Json(nullptr);
    row["price_includes_vat"] = includesVat;
    // These two are derived from the new price, rate and mode; left alone, the row would go on
    // showing amounts of the old price.
    row["price_pre_tax"] = std::int64_t(SkuPrice::preTax(price, vat, includesVat));
    row["sale_price"] = std::int64_t(SkuPrice::sale(price, vat, includesVat));
    return row;
}

} // namespace PriceBookRules
