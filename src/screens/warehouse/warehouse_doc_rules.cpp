#include "warehouse_doc_rules.h"

#include "utils/json_read.h"
#include "utils/kv_numbers.h"
#include "utils/search.h"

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
    if (foldSearch(query).trimmed().isEmpty())
        return true;
    return searchMatchesAny({kvs(at(doc, "code")), kvs(at(doc, "id")), kvs(at(doc, "note")), kvs(at(doc, "reason"))},
                            query);
}

qint64 whDocLineCount(const Json &doc, WhDocType kind)
{
    const double count = kvn(at(doc, "line_count")).toDouble();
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
    out.from = kvs(at(warehouses.first(), "id"));
    for (const Json &w : warehouses) {
        if (kvs(at(w, "id")) == currentId) {
            out.from = currentId;
            break;
        }
    }
    if (kind == WhDocType::transfer) {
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
    return true;
}

QString whDocMissingCodes(const QStringList &codes)
{
    QString out = codes.mid(0, 5).join(QStringLiteral(", "));
    if (codes.size() > 5)
        out += QStringLiteral("…");
    return out;
}

namespace {
QString whDocLineKey(const Json &line)
{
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
        landed[key] = kvn(at(landed, key.c_str())).toDouble() + kvn(at(line, "qty")).toDouble();
    }
    return landed;
}

WhDocRest whDocRest(const Json &landed, const Json &landedBody, const Json &now)
{
    WhDocRest out;
    out.sameWarehouses = whDocPlaces(landedBody) == whDocPlaces(now);
    const Json wanted = whDocLanded(Json::object(), now);
    for (auto it = landed.begin(); it != landed.end(); ++it) {
        // A hair's breadth of floating error asks for nothing.
        if (kvn(at(wanted, it.key().c_str())).toDouble() < kvn(it.value()).toDouble() - 1e-9)
            out.asksLess = true;
    }
    if (!out.sameWarehouses || out.asksLess)
        return out;
    Json lines = Json::array();
    QSet<QString> done;
    for (const Json &line : kvMapList(at(now, "lines"))) {
        const QString key = whDocLineKey(line);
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
        rest["qty"] = std::abs(missing - whole) < 1e-9 ? Json(std::int64_t(whole)) : Json(missing);
        lines.push_back(std::move(rest));
    }
    if (!lines.empty()) {
        Json rest = now;
        rest["lines"] = std::move(lines);
        out.rest = std::move(rest);
    }
    return out;
}
