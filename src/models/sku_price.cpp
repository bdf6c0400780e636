/*
 * Turns a stored price into whole đồng with or without VAT. The JSON overloads pick a SKU's
 * fields, rateOf and includesVat interpret them, and sale and preTax do the arithmetic on doubles,
 * rounding once at the end.
 */
#include "sku_price.h"

#include "utils/json_read.h"
#include "utils/kv_numbers.h"

#include <cmath>

namespace SkuPrice {

namespace {
qint64 wholeDong(double v) { return qint64(std::llround(v)); }
} // namespace

bool includesVat(const Json &flag)
{
    if (flag.is_boolean())
        return flag.get<bool>();
    if (flag.is_number())
        return flag.get<double>() != 0;
    if (flag.is_string())
        return QString::fromStdString(flag.get<std::string>()).trimmed() != u"0";
    return true;
}

std::optional<double> rateOf(const Json &vat)
{
    if (vat.is_null() || (vat.is_string() && QString::fromStdString(vat.get<std::string>()).trimmed().isEmpty()))
        return std::nullopt;
    return kvn(vat).toDouble();
}

qint64 sale(double price, std::optional<double> rate, bool withVat)
{
    // No rate counts as 0 here: 10000 before VAT at rate 8 gives 10800, and with no rate it stays
    // 10000.
    return withVat ? wholeDong(price) : wholeDong(price * (1 + rate.value_or(0) / 100));
}

qint64 preTax(double price, std::optional<double> rate, bool withVat)
{
    const double r = rate.value_or(0);
    // Dividing undoes the markup: 10800 at rate 8 gives 10000. With no rate, or 0, there is
    // nothing to take out.
    return withVat && r > 0 ? wholeDong(price / (1 + r / 100)) : wholeDong(price);
}

qint64 saleOf(const Json &sku, double value)
{
    return sale(value, rateOf(at(sku, "vat")), includesVat(at(sku, "price_includes_vat")));
}

qint64 saleOf(const Json &sku) { return saleOf(sku, kvn(at(sku, "price")).toDouble()); }

qint64 preTaxOf(const Json &sku)
{
    return preTax(kvn(at(sku, "price")).toDouble(), rateOf(at(sku, "vat")), includesVat(at(sku, "price_includes_vat")));
}

} // namespace SkuPrice
