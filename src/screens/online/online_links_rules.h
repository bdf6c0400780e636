#pragma once
// The rules of the product links section and its SKU picker that need no server: where a picture
// lives, which rows a reply holds, which SKUs the picker offers and how it filters them as staff type.
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace OnlineLinksRules {

// Each load lists the first page only; the picker reads its SKUs in one page of this size.
inline constexpr int kListLimit = 200;
inline constexpr int kPickerLimit = 5000;
// The picker never holds more lines than this.
inline constexpr int kPickerResults = 60;

// "" for an empty value; a value starting with "http" as it is; else the server address, "/" (unless
// the value starts with one) and the value.
QString imageUrl(const QString &serverUrl, const QString &value);
// A SKU page's rows: its `items`, else `rows`, else `skus` (the first that is not null), objects only.
Json skuRowsOf(const Json &reply);
// The same with the rows moved out of the reply.
Json skuRowsOf(Json &&reply);
// SKUs made by a marketplace connector carry the marketplace's prefix; the picker leaves them out.
bool isMarketplaceSkuId(const QString &id);
// "catalog_linked" is the only linked state.
bool isLinked(const Json &listing);

// The picker's SKUs, each folded once when they arrive, so that a keystroke costs one pass of
// substring look-ups and no folding.
class SkuFilter
{
public:
    // Keeps the reply's SKUs in order, less the marketplace ones.
    void setSkus(const Json &reply);
    // The same with the SKUs moved out of the reply: a worker makes the filter of a large page.
    void setSkus(Json &&reply);
    const Json &skus() const { return m_skus; }
    // Indexes into skus(): the first kPickerResults SKUs whose name, id, code and barcode together hold
    // every word of the query (folded); the first kPickerResults of all for a blank query.
    QList<int> match(const QString &query) const;

private:
    Json m_skus = Json::array();
    QStringList m_folded;
};

// The picker's lines for matched SKUs: name, subtitle ("SKU id · Tồn n"), priceText, image.
QList<QVariantMap> pickerLines(const SkuFilter &filter, const QList<int> &matched, const QString &serverUrl);

} // namespace OnlineLinksRules
