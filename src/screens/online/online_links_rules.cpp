/*
 * Turns raw server replies into what the links section and the SKU picker show. A picker page goes
 * through skuRowsOf() into SkuFilter, which drops marketplace SKUs and folds the rest once;
 * match() then yields indexes for a query, and pickerLines() makes display lines of them. Those
 * indexes hold only until the next setSkus() on the same filter.
 */
#include "online_links_rules.h"

#include "l10n.h"
#include "online_shared.h"
#include "utils/fmt.h"
#include "utils/search.h"

namespace OnlineLinksRules {

QString imageUrl(const QString &serverUrl, const QString &value)
{
    if (value.isEmpty())
        return {};
    if (value.startsWith(QLatin1String("http")))
        return value;
    return value.startsWith(QLatin1Char('/')) ? serverUrl + value : serverUrl + QLatin1Char('/') + value;
}

Json skuRowsOf(const Json &reply)
{
    if (reply.is_object()) {
        // A key that is missing or null passes the turn to the next, but an empty list ends the
        // search: a null "items" beside a filled "rows" gives the rows, an empty "items" gives
        // nothing.
        for (const char *key : {"items", "rows", "skus"}) {
            const auto it = reply.find(key);
            if (it != reply.end() && !it->is_null())
                return oList(*it);
        }
    }
    return Json::array();
}

Json skuRowsOf(Json &&reply)
{
    if (reply.is_object()) {
        for (const char *key : {"items", "rows", "skus"}) {
            const auto it = reply.find(key);
            if (it != reply.end() && !it->is_null())
                return oListUnder(reply, key);
        }
    }
    return Json::array();
}

bool isMarketplaceSkuId(const QString &id)
{
    for (const char *prefix : {"hvn_", "shp_", "lzd_", "ttk_"}) {
        if (id.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

bool isLinked(const Json &listing)
{
    return oStr(at(listing, "mapping_status")) == QLatin1String("catalog_linked");
}

// Works on a copy, so the caller's reply stays whole.
void SkuFilter::setSkus(const Json &reply) { setSkus(Json(reply)); }

void SkuFilter::setSkus(Json &&reply)
{
    m_skus = Json::array();
    m_folded.clear();
    for (Json &sku : skuRowsOf(std::move(reply))) {
        // Skipped before either list grows: m_folded and m_skus must stay the same length, since
        // match() returns places in one that are used in the other.
        if (isMarketplaceSkuId(oStr(at(sku, "id"))))
            continue;
        // The fields apart by a blank, so that no query word spans two of them.
        const QString fields = oStr(at(sku, "name")) + QLatin1Char(' ') + oStr(at(sku, "id")) + QLatin1Char(' ')
            + oStr(at(sku, "code")) + QLatin1Char(' ') + oStr(at(sku, "barcode"));
        // Read and folded before the SKU is moved away on the next step.
        m_folded.append(foldSearchWhole(fields));
        m_skus.push_back(std::move(sku));
    }
}

QList<int> SkuFilter::match(const QString &query) const
{
    QList<int> out;
    const QString folded = foldSearch(query);
    // Stops at the sixtieth hit, so a blank query over 5000 SKUs looks at 60 of them, while a
    // query with few hits runs through the whole list.
    for (int i = 0; i < m_folded.size() && out.size() < kPickerResults; ++i) {
        if (folded.isEmpty() || searchMatchesFolded(m_folded.at(i), folded))
            out.append(i);
    }
    return out;
}

QList<QVariantMap> pickerLines(const SkuFilter &filter, const QList<int> &matched, const QString &serverUrl)
{
    const QString stockWord = t(QStringLiteral("Tồn"));
    QList<QVariantMap> rows;
    rows.reserve(matched.size());
    for (const int i : matched) {
        const Json &sku = filter.skus().at(std::size_t(i));
        rows.append(QVariantMap{
            {QStringLiteral("name"), oStr(at(sku, "name"))},
            {QStringLiteral("subtitle"), QStringLiteral("SKU ") + oStr(at(sku, "id")) + QStringLiteral(" · ") + stockWord
                                             + QLatin1Char(' ') + QString::number(oInt(at(sku, "stock")))},
            {QStringLiteral("priceText"), Fmt::money(oNum(at(sku, "price")).toDouble())},
            {QStringLiteral("image"), imageUrl(serverUrl, oStr(at(sku, "image")))},
        });
    }
    return rows;
}

} // namespace OnlineLinksRules
