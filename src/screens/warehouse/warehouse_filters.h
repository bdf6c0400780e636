#pragma once
// The stock view's search and filters, and the values and counts its sidebar offers. Counts are
// over all items of the warehouse, never over the filtered ones; the filters apply in every
// warehouse, also where their group is not shown.
#include "utils/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

struct WhStockFilters {
    QString search;
    QString category;
    QString brand;
    QString vat; // a VAT label ("KCT", "8%")
    QString stock = QStringLiteral("all"); // "all", "instock", "out" or "low"

    // A category, brand or VAT filter, or a stock filter other than "all" (the search does not count).
    bool anyActive() const { return !category.isEmpty() || !brand.isEmpty() || !vat.isEmpty() || stock != u"all"; }
};

// Whether an item passes the search and every filter.
bool whStockPasses(const Json &item, const WhStockFilters &filters, const QString &foldedSearch);
// The items that pass, in the server's order.
QList<Json> whFilterStock(const QList<Json> &items, const WhStockFilters &filters);
// Items whose "low" flag the server set.
int whLowCount(const QList<Json> &items);

// Text -> count over the items; items whose text is empty are not counted.
QMap<QString, int> whCountBy(const QList<Json> &items, const std::function<QString(const Json &)> &keyOf);
// Category and brand values in plain text order; VAT labels by rate, "KCT" first.
QStringList whSortedValues(const QMap<QString, int> &counts);
QStringList whSortedVatLabels(const QMap<QString, int> &counts);
