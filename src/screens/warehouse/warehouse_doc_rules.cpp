/*
 * Holds the rules of transfer and internal-use documents as functions without state: labels,
 * search, the figures of the list, default warehouses, what is left to send, and the reading of an
 * import sheet. For a repeated save, whDocLanded adds up the quantities of a sent body per item,
 * and whDocRest compares that sum with the present form to find the remainder. The import resolves
 * its rows to positions in the item list and raises its row errors together at the end.
 */
#include "warehouse_doc_rules.h"

#include "kv_excel.h"
#include "utils/json_read.h"
#include "utils/kv_numbers.h"
#include "utils/search.h"

#include <QHash>
#include <QSet>

#include <cmath>

QString whDocTitle(WhDocType kind)
{
    return kind == WhDocType::transfer ? QStringLiteral("Chuyển hàng") : QStringLiteral("Xuất dùng nội bộ");
}

QString whDocCodeLabel(WhDocType kind)
{
    return kind == WhDocType::transfer ? QStringLiteral("Mã chuyển hàng") : QStringLiteral("Mã xuất nội bộ");
}

QString whDocTypeValue(WhDocType kind)
{
    return kind == WhDocType::transfer ? QStringLiteral("transfer") : QStringLiteral("internal_use");
}

bool whDocMatches(const Json &doc, const QString &query)
{
    // A query that is blank once folded matches every document, so clearing the search box brings
    // the full list back.
    if (foldSearch(query).trimmed().isEmpty())
        return true;
    return searchMatchesAny({kvs(at(doc, "code")), kvs(at(doc, "id")), kvs(at(doc, "note")), kvs(at(doc, "reason"))},
                            query);
}

qint64 whDocLineCount(const Json &doc, WhDocType kind)
{
    const double count = kvn(at(doc, "line_count")).toDouble();
    // A transfer's count is halved and rounded up: 4 gives 2 and 5 gives 3. An internal-use count
    // is taken as it is.
    return kind == WhDocType::transfer ? qint64(std::ceil(count / 2)) : qint64(count);
}

double whDocValue(const Json &doc, WhDocType kind)
{
    const double value = kvn(at(doc, "total_value")).toDouble();
    return kind == WhDocType::transfer ? value / 2 : value;
}

QList<Json> whDocShownLines(const Json &detail, WhDocType kind)
{
    QList<Json> out;
    for (const Json &line : kvMapList(at(detail, "lines"))) {
        // Of a transfer's lines the negative ones, the goods leaving the source, are kept, so an
        // item moved between two warehouses is listed once.
        if (kind != WhDocType::transfer || kvn(at(line, "qty")).toDouble() < 0)
            out.append(line);
    }
    return out;
}

WhDocDefaults whDocDefaults(const QList<Json> &warehouses, const QString &currentId, WhDocType kind)
{
    WhDocDefaults out;
    if (warehouses.isEmpty())
        return out;
    // The first warehouse is the fallback for a current id that is empty or not in the list.
    out.from = kvs(at(warehouses.first(), "id"));
    for (const Json &w : warehouses) {
        if (kvs(at(w, "id")) == currentId) {
            out.from = currentId;
            break;
        }
    }
    if (kind == WhDocType::transfer) {
        // The destination is the first warehouse other than the source: with A, B, C and B
        // current, goods go from B to A. With a single warehouse it stays unset.
        for (const Json &w : warehouses) {
            const QString id = kvs(at(w, "id"));
            if (id != *out.from) {
                out.to = id;
                break;
            }
        }
    }
    return out;
}

bool whDocRetailSource(const QList<Json> &warehouses, const std::optional<QString> &from)
{
    if (from) {
        for (const Json &w : warehouses) {
            if (kvs(at(w, "id")) == *from)
                return kvs(at(w, "type")) == u"retail";
        }
    }
    // A source that is unset or not in the list counts as retail.
    return true;
}

QString whDocMissingCodes(const QStringList &codes)
{
    // Seven missing codes give the first five followed by an ellipsis; exactly five give no
    // ellipsis.
    QString out = codes.mid(0, 5).join(QStringLiteral(", "));
    if (codes.size() > 5)
        out += QStringLiteral("…");
    return out;
}

namespace {
QString whDocLineKey(const Json &line)
{
    // The stock type is part of the key, so equal ids of two stock types are counted apart.
    return kvs(at(line, "stock_type")) + QLatin1Char('|') + kvs(at(line, "item_id"));
}

// The body without its lines and note: which warehouses the goods leave and reach.
Json whDocPlaces(Json body)
{
    body.erase("lines");
    body.erase("note");
    body.erase("reason");
    return body;
}
} // namespace

Json whDocLanded(Json landed, const Json &body)
{
    if (!landed.is_object())
        landed = Json::object();
    for (const Json &line : kvMapList(at(body, "lines"))) {
        const std::string key = whDocLineKey(line).toStdString();
        // Quantities add up per key, across lines and across calls: 48 already landed plus lines
        // of 24 and 12 makes 84.
        landed[key] = kvn(at(landed, key.c_str())).toDouble() + kvn(at(line, "qty")).toDouble();
    }
    return landed;
}

WhDocRest whDocRest(const Json &landed, const Json &landedBody, const Json &now)
{
    WhDocRest out;
    out.sameWarehouses = whDocPlaces(landedBody) == whDocPlaces(now);
    // Summing the present form the same way makes the two sides comparable even when an item is
    // split over several lines.
    const Json wanted = whDocLanded(Json::object(), now);
    for (auto it = landed.begin(); it != landed.end(); ++it) {
        // A hair's breadth of floating error asks for nothing.
        if (kvn(at(wanted, it.key().c_str())).toDouble() < kvn(it.value()).toDouble() - 1e-9)
            out.asksLess = true;
    }
    // With other warehouses, or less asked than has landed, no remainder is worked out; the two
    // flags tell the caller why.
    if (!out.sameWarehouses || out.asksLess)
        return out;
    Json lines = Json::array();
    QSet<QString> done;
    for (const Json &line : kvMapList(at(now, "lines"))) {
        const QString key = whDocLineKey(line);
        // The wanted sum covers all lines of an item, so its first line carries the whole
        // remainder. With 48 landed and lines of 48 and 24, wanted is 72 and the first line goes
        // out with 24; sending the second too would count it twice.
        if (done.contains(key))
            continue;
        done.insert(key);
        const double missing = kvn(at(wanted, key.toStdString().c_str())).toDouble()
            - kvn(at(landed, key.toStdString().c_str())).toDouble();
        if (missing <= 1e-9)
            continue;
        Json rest = line;
        // A whole quantity goes as a whole number, as the form sends it.
        const double whole = std::round(missing);
        // A result such as 23.9999999999 lies within the tolerance of 24 and is sent as the
        // integer 24, while 2.5 stays a fraction.
        rest["qty"] = std::abs(missing - whole) < 1e-9 ? Json(std::int64_t(whole)) : Json(missing);
        lines.push_back(std::move(rest));
    }
    // When everything has landed no line is left, and rest is not set.
    if (!lines.empty()) {
        Json rest = now;
        rest["lines"] = std::move(lines);
        out.rest = std::move(rest);
    }
    return out;
}

QList<WhDocImportRow> whDocReadImport(const KvSpreadsheetData &data, const Json &items)
{
    static const QStringList code{QStringLiteral("Mã sản phẩm"), QStringLiteral("Mã hàng"), QStringLiteral("Product code")};
    static const QStringList barcode{QStringLiteral("Mã vạch"), QStringLiteral("Barcode")};
    static const QStringList qty{QStringLiteral("Số lượng"), QStringLiteral("Quantity")};
    static const QStringList lot{QStringLiteral("Lô"), QStringLiteral("Số lô"), QStringLiteral("Lot")};
    static const QStringList exp{QStringLiteral("Hạn sử dụng"), QStringLiteral("HSD"), QStringLiteral("Expiry date")};
    data.validateHeaders();
    data.requireAny({code, barcode}, QStringLiteral("Mã hàng"));
    // Columns found once for the whole file.
    const int qtyColumn = data.requireColumn(qty, QStringLiteral("Số lượng"));
    const int codeColumn = data.column(code), barcodeColumn = data.column(barcode);
    const int lotColumn = data.column(lot), expColumn = data.column(exp);
    const auto text = [](const QStringList &row, int column) {
        // A sheet without this column, or a row shorter than the header, reads as empty text.
        return column < 0 || column >= row.size() ? QString() : kvTrim(row.at(column));
    };
    // Every item under its code, barcode and id; a later item wins a shared key.
    QHash<QString, qsizetype> lookup;
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i) {
        const Json &item = items.at(size_t(i));
        for (const char *key : {"code", "barcode", "id"}) {
            // Keys are lowercased here and again at the lookup, so the sheet's letter case does
            // not matter.
            const QString k = kvs(at(item, key)).toLower();
            if (!k.isEmpty())
                lookup.insert(k, i);
        }
    }
    QList<WhDocImportRow> out;
    out.reserve(data.rows.size());
    KvRowErrors errors;
    for (qsizetype r = 0; r < data.rows.size(); ++r) {
        const QStringList &row = data.rows.at(r);
        const QString c = text(row, codeColumn), b = text(row, barcodeColumn);
        // A row with neither code nor barcode is skipped without an error, even if it has a
        // quantity.
        if (c.isEmpty() && b.isEmpty())
            continue;
        // The code is tried first and the barcode is the fallback, so a row with an unknown code
        // and a known barcode is still accepted.
        auto hit = c.isEmpty() ? lookup.cend() : lookup.constFind(c.toLower());
        if (hit == lookup.cend() && !b.isEmpty())
            hit = lookup.constFind(b.toLower());
        if (hit == lookup.cend()) {
            // The error points at the code cell when there is a code, even if the barcode failed
            // as well.
            const int column = c.isEmpty() ? barcodeColumn : codeColumn;
            errors.add(data.where(r, column) + QStringLiteral(": không thấy mã \"") + (c.isEmpty() ? b : c)
                       + QStringLiteral("\"."));
            continue;
        }
        const std::optional<JsonNumber> n = data.numberAt(r, qtyColumn);
        // Written as a negated comparison so that NaN fails too; infinity passes it and is caught
        // by isfinite.
        if (!n || !(n->toDouble() > 0) || !std::isfinite(n->toDouble())) {
            errors.add(data.where(r, qtyColumn) + QStringLiteral(", giá trị \"") + text(row, qtyColumn)
                       + QStringLiteral("\": cần một số lớn hơn 0."));
            continue;
        }
        // The first field is a position in items, so the caller must read the result against the
        // same list in the same order.
        out.append({*hit, *n, text(row, lotColumn), text(row, expColumn)});
    }
    // Errors wait until the loop has seen the whole sheet, so the user gets them in one go and no
    // partial import is returned.
    errors.throwIfAny();
    return out;
}
