#pragma once
// The stock view's search and filters, and the values and counts its sidebar offers. Counts are
// over all items of the warehouse, never over the filtered ones; the filters apply in every
// warehouse, also where their group is not shown.
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct WhStockFilters {
    QString search;
    QString category;
    QString brand;
    QString vat; // a VAT label ("KCT", "8%")
    QString stock = QStringLiteral("all"); // "all", "instock", "out" or "low"

    // A category, brand or VAT filter, or a stock filter other than "all" (the search does not count).
    bool anyActive() const { return !category.isEmpty() || !brand.isEmpty() || !vat.isEmpty() || stock != u"all"; }
};

// A warehouse's stock items read once for the search and the filters: each item's searched text
// folded, its filtered values and the sidebar's counts, taken when the items arrive. Folding and
// reading every item again on each key costs far more than a frame in a large shop.
class WhStockIndex
{
public:
    WhStockIndex() = default;
    explicit WhStockIndex(const QList<Json> &items);

    // Positions of the items that pass the search and every filter, in the server's order.
    QList<int> filter(const WhStockFilters &filters);
    qsizetype size() const { return m_entries.size(); }
    // The position of the item with this id, -1 when none.
    int find(const QString &id) const { return m_byId.value(id, -1); }
    // Counts over every item; empty texts are not counted.
    const QMap<QString, int> &categoryCounts() const { return m_categories; }
    const QMap<QString, int> &brandCounts() const { return m_brands; }
    const QMap<QString, int> &vatCounts() const { return m_vats; }
    // Items whose "low" flag the server set.
    int lowCount() const { return m_low; }

private:
    struct Entry {
        QString category, brand, vat;
        double stock = 0;
        bool low = false;
    };
    bool passes(const Entry &entry, const WhStockFilters &filters) const;

    QList<Entry> m_entries;
    // Each item's code, name and barcode folded as one text (the end of a code and the start of a
    // name match together), all items in one text, each ended by a line break that no folded search
    // holds: a first key finds its items in one pass over the text instead of one look per item.
    QString m_folded;
    QList<qsizetype> m_ends; // per item, where its line break is
    QStringView foldedOf(int i) const;
    QHash<QString, int> m_byId;
    QMap<QString, int> m_categories, m_brands, m_vats;
    int m_low = 0;
    // The last folded search and the items it matched: typing on only narrows, so a search that
    // contains the last one looks among those alone.
    QString m_lastSearch;
    QList<int> m_lastMatches;
};

// The items that pass, in the server's order.
QList<Json> whFilterStock(const QList<Json> &items, const WhStockFilters &filters);

// Category and brand values in plain text order; VAT labels by rate, "KCT" first.
QStringList whSortedValues(const QMap<QString, int> &counts);
QStringList whSortedVatLabels(const QMap<QString, int> &counts);
