/*
 * Turns the retail counter's server replies into typed rows and applies its rules to plain lists,
 * sharing no state between calls except inside SkuSearchIndex. The readers skip what does not have
 * the expected shape instead of failing, and the cart functions change the lines or tabs handed to
 * them in place. The index must be filled by setRows or appendRows with the same rows, in the same
 * order, as the caller's list, because filter answers with places in that list and not with SKUs.
 */
#include "retail_rules.h"

#include "providers/combo_rules.h"
#include "utils/json_read.h"
#include "utils/search.h"

#include <QSet>

#include <algorithm>
#include <numeric>

namespace RetailRules {

namespace {

// T needs a static fromJson taking one Json map. Elements that are not maps are skipped, so the
// result can be shorter than the reply: [{..}, null, {..}] gives two rows.
template <typename T>
QList<T> readMaps(const Json &reply)
{
    QList<T> out;
    if (!reply.is_array())
        return out;
    for (const Json &row : reply) {
        if (row.is_object())
            out.append(T::fromJson(row));
    }
    return out;
}

} // namespace

SkuPage readSkuPage(const Json &reply)
{
    SkuPage page;
    const Json &items = at(reply, "items");
    page.items = readMaps<Sku>(items);
    const Json &total = at(reply, "total");
    // A total sent as 120.0 is accepted too and cut to 120; a total sent as text leaves 0.
    if (total.is_number_integer())
        page.total = total.get<qint64>();
    else if (total.is_number())
        page.total = qint64(total.get<double>());
    const Json &reason = at(reply, "empty_reason");
    if (reason.is_object())
        page.emptyReason = retailS(at(reason, "message"));
    const Json &categories = at(reply, "categories");
    if (categories.is_array()) {
        for (const Json &c : categories) {
            const QString name = retailS(c);
            if (!name.isEmpty())
                page.categories.append(name);
        }
    }
    return page;
}

QList<StockLot> readLots(const Json &reply) { return readMaps<StockLot>(reply); }
QList<RetailVoucher> readVouchers(const Json &reply) { return readMaps<RetailVoucher>(reply); }
QList<RetailCustomer> readCustomers(const Json &reply) { return readMaps<RetailCustomer>(reply); }

bool shiftRequired(const Json &opsConfig)
{
    // An unreadable configuration keeps the shift required, so a failed read never lifts the rule.
    if (!opsConfig.is_object())
        return true;
    const auto shifts = opsConfig.find("shifts");
    if (shifts == opsConfig.end() || !shifts->is_object())
        return true;
    const auto require = shifts->find("requireOpenShift");
    // The type is tested before the value: the text "false" or the number 0 still requires a
    // shift.
    return !(require != shifts->end() && require->is_boolean() && !require->get<bool>());
}

void SkuSearchIndex::setRows(const QList<Sku> &skus)
{
    // The kept places point into the old rows. A refresh with the same number of rows would pass
    // the upTo test in filter, so they must go here.
    m_last = {};
    m_text.clear();
    m_starts.clear();
    appendRows(skus);
}

void SkuSearchIndex::appendRows(const QList<Sku> &skus)
{
    m_starts.reserve(m_starts.size() + skus.size() * kFields);
    for (const Sku &s : skus)
        fold(s);
}

void SkuSearchIndex::fold(const Sku &sku)
{
    for (const QString *field : {&sku.name, &sku.barcode, &sku.category}) {
        // The start is noted before the text is added, so an empty field starts where the next one
        // does and reads as an empty slice.
        m_starts.append(m_text.size());
        m_text.append(foldSearchWhole(*field));
    }
}

bool SkuSearchIndex::matches(qsizetype row, QStringView query) const
{
    // Row 2 owns starts 6, 7 and 8; field 8 ends at start 9, or at the end of the text when row 2
    // is the last. Each field is matched on its own slice, so a hit cannot run from a name into
    // the barcode. The row must be below size(), as the starts are read unchecked.
    const qsizetype first = row * kFields;
    const QStringView text(m_text);
    for (qsizetype f = first; f < first + kFields; ++f) {
        const qsizetype end = f + 1 < m_starts.size() ? m_starts[f + 1] : text.size();
        if (searchMatchesFolded(text.sliced(m_starts[f], end - m_starts[f]), query))
            return true;
    }
    return false;
}

QList<qsizetype> SkuSearchIndex::filter(const QString &query, qsizetype from)
{
    const qsizetype rows = size();
    // Clamped before the subtraction below: a start past the end gives an empty list, not a
    // negative size.
    from = std::clamp<qsizetype>(from, 0, rows);
    QList<qsizetype> out;
    QString q = foldSearch(query);
    if (q.isEmpty()) {
        m_last = {};
        out.resize(rows - from);
        std::iota(out.begin(), out.end(), from);
        return out;
    }
    // The narrowing holds only if the last search saw all the present rows; after a page is
    // appended, upTo is smaller than rows and the full scan runs instead.
    if (from == 0 && !m_last.query.isEmpty() && m_last.upTo == rows && q.startsWith(m_last.query)) {
        // Every word of the longer query holds one of the shorter's, whole or in part: whatever it
        // matches, the shorter matched too.
        for (const qsizetype i : std::as_const(m_last.kept)) {
            if (matches(i, q))
                out.append(i);
        }
    } else {
        for (qsizetype i = from; i < rows; ++i) {
            if (matches(i, q))
                out.append(i);
        }
    }
    if (from == 0) {
        m_last = {std::move(q), out, rows};
    } else if (from == m_last.upTo && q == m_last.query) {
        // With 40 rows searched and 40 more appended, filter(q, 40) adds its hits here and upTo
        // becomes 80, so kept again covers all rows in order.
        m_last.kept.append(out);
        m_last.upTo = rows;
    } else {
        // A search from any other place, or with another query, would leave a gap in what kept
        // covers, so it is dropped.
        m_last = {};
    }
    return out;
}

QList<Sku> submitMatches(const QList<Sku> &skus, const QString &trimmed)
{
    const QString folded = foldSearch(trimmed);
    QList<Sku> out;
    for (const Sku &s : skus) {
        // Text that folds to nothing can match by barcode only. The barcode is compared unfolded
        // and whole.
        if ((!folded.isEmpty() && searchMatches(s.name, folded)) || s.barcode == trimmed)
            out.append(s);
    }
    return out;
}

bool isBarcodeText(const QString &text)
{
    // all_of is true for an empty range, so empty text has to be refused first.
    if (text.isEmpty())
        return false;
    // A plain range test, since QChar::isDigit would also accept the digits of other scripts.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool outOfStock(const Sku &sku) { return sku.stock.toDouble() <= 0; }

QList<StockLot> lotsForSku(const QList<StockLot> &lots, const Sku &sku)
{
    QList<StockLot> out;
    for (const StockLot &lot : lots) {
        if (lot.itemType != QLatin1String("sku") || lot.itemId != sku.id)
            continue;
        // A SKU that names no warehouse takes its lots from all of them.
        if (!sku.warehouseId.isEmpty() && lot.warehouseId != sku.warehouseId)
            continue;
        out.append(lot);
    }
    return out;
}

std::optional<StockLot> defaultLot(const QList<StockLot> &lots, const Sku &sku)
{
    const QList<StockLot> mine = lotsForSku(lots, sku);
    if (mine.isEmpty())
        return std::nullopt;
    // The order of the given list alone decides; nothing is sorted here.
    return mine.first();
}

QStringList repriceLines(QList<CartLine> &lines, const QHash<QString, double> &prices)
{
    QStringList moved;
    for (CartLine &line : lines) {
        // A SKU missing from the map keeps its price, and a line whose price is already equal is
        // not reported as moved.
        const auto it = prices.constFind(line.sku.id);
        if (it == prices.constEnd() || line.sku.price.toDouble() == *it)
            continue;
        // A whole price goes back as an integer, 15000.0 as 15000, while 12.5 stays a fraction.
        // Only sku.price is written; priceOverride is left alone.
        line.sku.price = *it == std::floor(*it) ? JsonNumber(qint64(*it)) : JsonNumber(*it);
        if (!moved.contains(line.sku.name))
            moved.append(line.sku.name);
    }
    return moved;
}

double availableFor(const QList<StockLot> &lots, const CartLine &line)
{
    if (line.lotId) {
        for (const StockLot &lot : lots) {
            if (lot.id == *line.lotId)
                return lot.qtyOnHand.toDouble();
        }
    }
    return line.sku.stock.toDouble();
}

int addOne(QList<CartLine> &lines, const Sku &sku, const std::optional<QString> &lotId)
{
    for (int i = 0; i < lines.size(); ++i) {
        CartLine &line = lines[i];
        // Two empty lots are equal, but an empty one never equals a named one, so the same SKU
        // with and without a lot stays on two lines.
        if (line.sku.id == sku.id && line.lotId == lotId) {
            ++line.qty;
            return i;
        }
    }
    CartLine line;
    line.sku = sku;
    line.qty = 1;
    line.lotId = lotId;
    lines.append(line);
    return int(lines.size()) - 1;
}

void pruneVouchers(QList<RetailSaleTab> &tabs, const QList<RetailVoucher> &vouchers)
{
    // An empty voucher list clears every reference, so pass a list that was really loaded.
    QSet<QString> ids;
    for (const RetailVoucher &v : vouchers)
        ids.insert(v.id);
    for (RetailSaleTab &tab : tabs) {
        if (tab.orderVoucherId && !ids.contains(*tab.orderVoucherId))
            tab.orderVoucherId.reset();
        for (CartLine &line : tab.lines) {
            if (line.voucherId && !ids.contains(*line.voucherId))
                line.voucherId.reset();
        }
    }
}

QStringList sheetCategories(const QStringList &reported, const QString &chosen)
{
    QStringList out;
    QSet<QString> seen;
    auto add = [&](const QString &c) {
        if (!c.isEmpty() && !seen.contains(c)) {
            seen.insert(c);
            out.append(c);
        }
    };
    for (const QString &c : reported)
        add(c);
    // Added after the reported ones, so a chosen category the server no longer reports still shows
    // and can be unchosen.
    add(chosen);
    // Duplicates are found case-sensitively, so "Tea" and "tea" both stay; they tie here and the
    // stable sort keeps them in the order they were added.
    std::stable_sort(out.begin(), out.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    return out;
}

QString imageUrl(const QString &serverUrl, const QString &image) { return comboImageUrl(serverUrl, image); }

QString cleanError(const QString &text)
{
    QString out = text;
    // 11 is the length of the searched text, its colon and space included.
    const qsizetype at = out.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        out.remove(at, 11);
    return out;
}

QString settledBillId(const QVariantMap &paid)
{
    const QVariant settled = paid.value(QStringLiteral("fully_settled"));
    // Only a real boolean false means unsettled; a missing key counts as settled.
    if (settled.metaType().id() == QMetaType::Bool && !settled.toBool())
        return {};
    // A missing or null value passes on to the next key: id null with order_id 57 gives "57".
    for (const char *key : {"id", "order_id", "bill_no"}) {
        const QVariant v = paid.value(QLatin1String(key));
        if (v.isValid() && !v.isNull())
            return v.toString().trimmed();
    }
    return {};
}

} // namespace RetailRules
