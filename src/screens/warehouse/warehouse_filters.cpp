#include "warehouse_filters.h"

#include "utils/json_read.h"
#include "utils/search.h"
#include "utils/settings_value_utils.h"
#include "warehouse_screen_methods.h"

#include <algorithm>

bool whStockPasses(const Json &item, const WhStockFilters &filters, const QString &foldedSearch)
{
    if (!foldedSearch.isEmpty()) {
        // Code, name and barcode are one text: the end of a code and the start of a name match together.
        const QString joined = whS(at(item, "code")) + QLatin1Char(' ') + whS(at(item, "name"))
            + QLatin1Char(' ') + whS(at(item, "barcode"));
        if (!foldSearchWhole(joined).contains(foldedSearch))
            return false;
    }
    if (!filters.category.isEmpty() && whS(at(item, "category")) != filters.category)
        return false;
    if (!filters.brand.isEmpty() && whS(at(item, "brand")) != filters.brand)
        return false;
    if (!filters.vat.isEmpty() && whVatLabel(at(item, "vat")) != filters.vat)
        return false;
    const double stock = whN(at(item, "stock"));
    if (filters.stock == u"instock")
        return stock > 0;
    if (filters.stock == u"out")
        return stock <= 0;
    if (filters.stock == u"low")
        return asFlag(at(item, "low"));
    return true;
}

QList<Json> whFilterStock(const QList<Json> &items, const WhStockFilters &filters)
{
    const QString folded = foldSearch(filters.search);
    QList<Json> out;
    for (const Json &item : items) {
        if (whStockPasses(item, filters, folded))
            out.append(item);
    }
    return out;
}

int whLowCount(const QList<Json> &items)
{
    return int(std::count_if(items.cbegin(), items.cend(),
                             [](const Json &item) { return asFlag(at(item, "low")); }));
}

QMap<QString, int> whCountBy(const QList<Json> &items, const std::function<QString(const Json &)> &keyOf)
{
    QMap<QString, int> counts;
    for (const Json &item : items) {
        const QString key = keyOf(item);
        if (!key.isEmpty())
            ++counts[key];
    }
    return counts;
}

QStringList whSortedValues(const QMap<QString, int> &counts)
{
    // QMap keeps its keys in QString order: plain code-unit order.
    return counts.keys();
}

QStringList whSortedVatLabels(const QMap<QString, int> &counts)
{
    QStringList labels = counts.keys();
    std::stable_sort(labels.begin(), labels.end(),
                     [](const QString &a, const QString &b) { return whVatSortKey(a) < whVatSortKey(b); });
    return labels;
}
