/*
 * Builds a kitchen ticket from one server object and answers how long it has waited. fromJson
 * writes over a ticket that already holds defaults, and isLate rests on elapsedMinutes, which
 * needs the creation time read there.
 */
#include "models/kds_models.h"

#include "utils/business_date_time.h"
#include "utils/json_read.h"

namespace {

// A number truncated; a text parsed as a whole number; the fallback otherwise.
qint64 wholeOf(const Json &json, const char *key, qint64 fallback)
{
    const Json &v = firstPresent(json, {key});
    if (v.is_null())
        return fallback;
    if (const auto n = JsonNumber::fromJson(v))
        return n->toInt();
    return parseWholeText(jsonText(v)).value_or(fallback);
}

} // namespace

KdsTicket KdsTicket::fromJson(const Json &json)
{
    KdsTicket k;
    k.id = textOf(json, "id");
    k.orderId = textOf(json, "order_id");
    // An empty station must not overwrite the default "kitchen"; the status below follows the same
    // rule.
    if (const QString s = textOf(json, "station"); !s.isEmpty())
        k.station = s;
    k.name = textOf(json, "name");
    k.qty = wholeOf(json, "qty", 1);
    if (const QString s = textOf(json, "status"); !s.isEmpty())
        k.status = s;
    k.slaMinutes = wholeOf(json, "sla_minutes", 10);
    k.note = textOf(json, "note");
    const Json &mods = firstPresent(json, {"mods"});
    if (mods.is_array()) {
        for (const Json &m : mods) {
            if (m.is_null())
                continue;
            // An entry may be an object with a "name" or a plain value: {"name": "No ice"} and "No
            // ice" both give "No ice".
            const Json &name = firstPresent(m, {"name"});
            k.mods.append(jsonText(name.is_null() ? m : name));
        }
    }
    const QString path = textOf(json, "table_path");
    k.tableCode = textOf(json, "table_code");
    k.table = path.isEmpty() ? k.tableCode : path;
    if (const QString created = textOf(json, "created_at"); !created.isEmpty()) {
        // An unreadable time leaves createdAt unset, and elapsedMinutes then gives 0.
        if (const auto instant = BusinessDateTime::parseIso(created))
            k.createdAt = instant->toLocalTime();
    }
    return k;
}

double KdsTicket::elapsedMinutes(const QDateTime &now) const
{
    if (!createdAt)
        return 0;
    // Dividing as double keeps fractions: 90000 ms is 1.5 minutes.
    return double(createdAt->msecsTo(now)) / 60000.0;
}

bool KdsTicket::isLate(const QDateTime &now) const
{
    if (isCancelled() || isReady())
        return false;
    // With 10 minutes allowed, 10.0 is still in time and 10.5 is late.
    return elapsedMinutes(now) > double(slaMinutes);
}
