#include "warehouse_doc_rules.h"

#include "utils/json_read.h"
#include "utils/kv_numbers.h"
#include "utils/search.h"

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
