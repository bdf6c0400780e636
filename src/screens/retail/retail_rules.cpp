#include "retail_rules.h"

#include "providers/combo_rules.h"
#include "utils/json_read.h"
#include "utils/search.h"

#include <QSet>

#include <algorithm>

namespace RetailRules {

namespace {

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
    if (!opsConfig.is_object())
        return true;
    const auto shifts = opsConfig.find("shifts");
    if (shifts == opsConfig.end() || !shifts->is_object())
        return true;
    const auto require = shifts->find("requireOpenShift");
    return !(require != shifts->end() && require->is_boolean() && !require->get<bool>());
}

QList<Sku> SkuSearchIndex::filter(const QList<Sku> &skus, const QString &query)
{
    QString q = foldSearch(query);
    if (q.isEmpty()) {
        m_last = {};
        return skus;
    }
    // Every word of the longer query holds one of the shorter's, whole or in part: whatever it
    // matches, the shorter matched too.
    const bool narrower = !m_last.query.isEmpty() && q.startsWith(m_last.query) && skus.size() == m_last.skus.size()
                          && skus.constData() == m_last.skus.constData();
    QList<qsizetype> kept;
    QList<Sku> out;
    const auto test = [&](qsizetype i) {
        const Folded &f = folded(skus[i]);
        if (searchMatchesFolded(f.foldedName, q) || searchMatchesFolded(f.foldedBarcode, q)
            || searchMatchesFolded(f.foldedCategory, q)) {
            kept.append(i);
            out.append(skus[i]);
        }
    };
    if (narrower) {
        for (const qsizetype i : std::as_const(m_last.kept))
            test(i);
    } else {
        for (qsizetype i = 0; i < skus.size(); ++i)
            test(i);
    }
    m_last = {skus, std::move(q), std::move(kept)};
    return out;
}

void SkuSearchIndex::prepare(const QList<Sku> &skus)
{
    m_last = {};
    for (const Sku &s : skus)
        folded(s);
}

const SkuSearchIndex::Folded &SkuSearchIndex::folded(const Sku &sku)
{
    Folded &f = m_folded[sku.id];
    if (!f.ready || f.name != sku.name || f.barcode != sku.barcode || f.category != sku.category) {
        f.ready = true;
        f.name = sku.name;
        f.barcode = sku.barcode;
        f.category = sku.category;
        f.foldedName = foldSearchWhole(sku.name);
        f.foldedBarcode = foldSearchWhole(sku.barcode);
        f.foldedCategory = foldSearchWhole(sku.category);
    }
    return f;
}

QList<Sku> submitMatches(const QList<Sku> &skus, const QString &trimmed)
{
    const QString folded = foldSearch(trimmed);
    QList<Sku> out;
    for (const Sku &s : skus) {
        if ((!folded.isEmpty() && searchMatches(s.name, folded)) || s.barcode == trimmed)
            out.append(s);
    }
    return out;
}

bool isBarcodeText(const QString &text)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool outOfStock(const Sku &sku) { return sku.stock.toDouble() <= 0; }

QList<StockLot> lotsForSku(const QList<StockLot> &lots, const Sku &sku)
{
    QList<StockLot> out;
    for (const StockLot &lot : lots) {
        if (lot.itemType != QLatin1String("sku") || lot.itemId != sku.id)
            continue;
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
    return mine.first();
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
    add(chosen);
    std::stable_sort(out.begin(), out.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    return out;
}

QString imageUrl(const QString &serverUrl, const QString &image) { return comboImageUrl(serverUrl, image); }

QString cleanError(const QString &text)
{
    QString out = text;
    const qsizetype at = out.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        out.remove(at, 11);
    return out;
}

QString settledBillId(const QVariantMap &paid)
{
    const QVariant settled = paid.value(QStringLiteral("fully_settled"));
    if (settled.metaType().id() == QMetaType::Bool && !settled.toBool())
        return {};
    for (const char *key : {"id", "order_id", "bill_no"}) {
        const QVariant v = paid.value(QLatin1String(key));
        if (v.isValid() && !v.isNull())
            return v.toString().trimmed();
    }
    return {};
}

} // namespace RetailRules
