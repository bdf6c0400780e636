#pragma once
// What a SKU sells for. A stored price (the SKU's own, a unit's, or a price book's price for the SKU)
// is as the manager typed it: with VAT when the SKU's "price_includes_vat" is on, before VAT when it
// is off. Every screen that shows or charges a SKU converts here, so that one number is never read
// two ways. Money is whole đồng, halves away from zero.
#include "utils/json.h"

#include <QtGlobal>

#include <optional>

namespace SkuPrice {

// "price_includes_vat": off for false, the number 0 and the text "0"; on otherwise, missing included.
bool includesVat(const Json &flag);
// A VAT rate; none (null, missing or a blank text) is "not subject to VAT".
std::optional<double> rateOf(const Json &vat);

// A stored price as the customer pays it, and before VAT.
qint64 sale(double price, std::optional<double> rate, bool includesVat);
qint64 preTax(double price, std::optional<double> rate, bool includesVat);

// The same for a SKU's JSON ("price", "vat", "price_includes_vat"); `value` in place of its "price".
qint64 saleOf(const Json &sku);
qint64 saleOf(const Json &sku, double value);
qint64 preTaxOf(const Json &sku);

} // namespace SkuPrice
