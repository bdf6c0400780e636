/*
 * Reads a warehouse's stock items into one searchable text plus a small entry per item, and
 * answers a search with positions into the item list. A search is matched against the text first,
 * then category, brand, VAT and stock state thin out the result. The text matches are remembered
 * between calls, so filter() changes the index, and the positions hold only for the list the index
 * was built from. The free functions wrap this for a single use and order the sidebar's values.
 */
#include "warehouse_filters.h"

#include "utils/json_read.h"
#include "utils/search.h"
#include "utils/settings_value_utils.h"
#include "warehouse_screen_methods.h"

#include <algorithm>

WhStockIndex::WhStockIndex(const QList<Json> &items)
{
    m_entries.reserve(items.size());
    m_byId.reserve(items.size());
    m_ends.reserve(items.size());
    QString joined;
    for (const Json &item : items) {
        Entry entry;
        joined = whS(at(item, "code"));
        joined += QLatin1Char(' ');
        joined += whS(at(item, "name"));
        joined += QLatin1Char(' ');
        joined += whS(at(item, "barcode"));
        m_folded += foldSearchWhole(joined);
        m_folded += QLatin1Char('\n');
        // Folded texts of 2 and 3 characters give the ends 2 and 6; foldedOf() and filter() turn
        // these back into items.
        m_ends.append(m_folded.size() - 1);
        entry.category = whS(at(item, "category"));
        entry.brand = whS(at(item, "brand"));
        entry.vat = whVatLabel(at(item, "vat"));
        entry.stock = whN(at(item, "stock"));
        entry.low = asFlag(at(item, "low"));
        if (!entry.category.isEmpty())
            ++m_categories[entry.category];
        if (!entry.brand.isEmpty())
            ++m_brands[entry.brand];
        if (!entry.vat.isEmpty())
            ++m_vats[entry.vat];
        m_low += entry.low;
        // Of two items with one id the first is found, as a scan from the top would.
        const QString id = whS(at(item, "id"));
        // The entry is appended below, so the current size is its position; after the append it
        // would be one too high.
        if (!m_byId.contains(id))
            m_byId.insert(id, int(m_entries.size()));
        m_entries.append(std::move(entry));
    }
    m_byId.squeeze();
    m_folded.squeeze();
}

// With ends 2 and 6, item 1 starts at 3 and is 6 - 3 = 3 long; the break is left out.
QStringView WhStockIndex::foldedOf(int i) const
{
    const qsizetype from = i > 0 ? m_ends.at(i - 1) + 1 : 0;
    return QStringView(m_folded).mid(from, m_ends.at(i) - from);
}

// An empty filter text is off. Zero and negative stock both count as out, and a stock filter other
// than the three named here lets the item through.
bool WhStockIndex::passes(const Entry &entry, const WhStockFilters &filters) const
{
    if (!filters.category.isEmpty() && entry.category != filters.category)
        return false;
    if (!filters.brand.isEmpty() && entry.brand != filters.brand)
        return false;
    if (!filters.vat.isEmpty() && entry.vat != filters.vat)
        return false;
    if (filters.stock == u"instock")
        return entry.stock > 0;
    if (filters.stock == u"out")
        return entry.stock <= 0;
    if (filters.stock == u"low")
        return entry.low;
    return true;
}

QList<int> WhStockIndex::filter(const WhStockFilters &filters)
{
    const QString folded = foldSearch(filters.search);
    QList<int> matches;
    if (folded.isEmpty()) {
        m_lastSearch.clear();
        m_lastMatches.clear();
        matches.reserve(m_entries.size());
        for (int i = 0; i < m_entries.size(); ++i)
            matches.append(i);
    } else {
        // From "ca" to "cam" narrows; deleting a letter does not and takes the full pass again.
        const bool narrows = !m_lastSearch.isEmpty() && folded.contains(m_lastSearch);
        if (narrows) {
            for (const int i : std::as_const(m_lastMatches)) {
                if (foldedOf(i).contains(folded))
                    matches.append(i);
            }
        } else {
            // A hit is in the item whose line break comes next; the search goes on after that item.
            const QStringView all(m_folded);
            for (qsizetype at = all.indexOf(folded); at >= 0;) {
                // With ends 2 and 6, a hit at 3 belongs to item 1, as 6 is the first end above 3.
                // Going on at 7 keeps an item with several hits from being listed twice.
                const int i = int(std::upper_bound(m_ends.cbegin(), m_ends.cend(), at) - m_ends.cbegin());
                matches.append(i);
                at = all.indexOf(folded, m_ends.at(i) + 1);
            }
        }
        // Stored before the filters below apply; otherwise items hidden by one category would be
        // missing from the next narrowed search.
        m_lastSearch = folded;
        m_lastMatches = matches;
    }
    if (!filters.anyActive())
        return matches;
    QList<int> out;
    for (const int i : std::as_const(matches)) {
        if (passes(m_entries.at(i), filters))
            out.append(i);
    }
    return out;
}

QList<Json> whFilterStock(const QList<Json> &items, const WhStockFilters &filters)
{
    WhStockIndex index(items);
    QList<Json> out;
    for (const int i : index.filter(filters))
        out.append(items.at(i));
    return out;
}

QStringList whSortedValues(const QMap<QString, int> &counts)
{
    // QMap keeps its keys in QString order: plain code-unit order.
    return counts.keys();
}

QStringList whSortedVatLabels(const QMap<QString, int> &counts)
{
    QStringList labels = counts.keys();
    // Labels with equal sort keys keep the map's text order, as the sort is stable.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const QString &a, const QString &b) { return whVatSortKey(a) < whVatSortKey(b); });
    return labels;
}
