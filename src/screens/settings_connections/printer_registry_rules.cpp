/*
 * Turns loosely shaped printer JSON into text for editing and display, and turns edited text back
 * into a row with a fixed set of keys. textsOf takes the editable strings out of a row, and
 * rebuildRow merges them with the untouched values of that row, filling in defaults. For display,
 * livePrinter pairs a row with a status entry, whose result fits statusPill and liveLine, while
 * summary needs the row alone. The rest covers visibility by permission, fresh rows and ids, the
 * printer chooser and the id check. The functions share no mutable state; rows come in by const
 * reference and results go out as new values.
 */
#include "printer_registry_rules.h"

#include "l10n.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"

#include <QHash>
#include <QSet>

namespace PrinterRegistryRules {

using ConnectionsRules::textAt;

namespace {

// The value under `key`; null when absent.
const Json &member(const Json &object, const char *key) { return at(object, key); }

// The text of the first key that holds a non-empty one.
QString firstText(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString text = textAt(object, key);
        // The order of the keys is their priority, so callers list the preferred spelling first.
        // An empty value counts as missing and the search goes on.
        if (!text.isEmpty())
            return text;
    }
    return {};
}

} // namespace

Texts textsOf(const Json &row)
{
    // The older key is used only when the main one is null or absent. An empty "systemName"
    // therefore stays empty and does not bring back "name", so a cleared field remains cleared.
    const auto orElse = [&](const char *key, const char *other) {
        const Json &value = member(row, key);
        return value.is_null() ? textAt(row, other) : asText(value);
    };
    Texts texts;
    texts.id = textAt(row, "id");
    texts.systemName = orElse("systemName", "name");
    texts.ip = textAt(row, "ip");
    texts.port = member(row, "port").is_null() ? QStringLiteral("9100") : textAt(row, "port");
    texts.label = orElse("label", "type");
    texts.location = textAt(row, "location");
    return texts;
}

QString connectionOf(const Json &row)
{
    const QString connection = textAt(row, "connection");
    return connection.isEmpty() ? QStringLiteral("system") : connection;
}

bool activeOf(const Json &row)
{
    // A missing flag means active, unlike the flags read through onlyTrue in rebuildRow, where
    // missing means false.
    const Json &active = member(row, "active");
    return active.is_null() || active == Json(true);
}

// Texts wins over the row for the fields it holds; the others are read from the row. The result is
// built from scratch, so a key not written here is dropped: a new row field must be added here to
// survive a rebuild.
Json rebuildRow(const Json &row, const Texts &texts)
{
    const auto onlyTrue = [&](const char *key) { return member(row, key) == Json(true); };
    const QString systemName = texts.systemName.trimmed();
    const QString label = texts.label.trimmed();
    const std::optional<qint64> port = parseWholeText(texts.port.trimmed());
    // Stations become an array of texts whatever the element types were; a value that is not an
    // array gives an empty one.
    Json stations = Json::array();
    if (member(row, "stations").is_array()) {
        for (const Json &code : member(row, "stations"))
            stations.push_back(sstr(asText(code)));
    }
    const QString output = textAt(row, "output");
    const QString charset = textAt(row, "charset");
    const QString font = textAt(row, "driverFont");
    const std::optional<qint64> priority = parseWholeText(textAt(row, "priority").trimmed());

    Json out = Json::object();
    out["id"] = sstr(texts.id.trimmed());
    out["connection"] = sstr(connectionOf(row));
    // Name and systemName get the same value, as do label and type, so readers of either key agree
    // and the fallbacks in textsOf see matching pairs.
    out["systemName"] = sstr(systemName);
    out["name"] = sstr(systemName);
    out["ip"] = sstr(texts.ip.trimmed());
    // Text that does not parse as a whole number falls back to 9100, the same default textsOf
    // shows for a missing port.
    out["port"] = std::int64_t(port.value_or(9100));
    out["label"] = sstr(label);
    out["type"] = sstr(label);
    out["output"] = sstr(output.isEmpty() ? QStringLiteral("custom") : output);
    out["stations"] = std::move(stations);
    out["location"] = sstr(texts.location.trimmed());
    out["active"] = activeOf(row);
    out["auto"] = onlyTrue("auto");
    out["cashDrawer"] = onlyTrue("cashDrawer");
    out["openDrawerOnPrint"] = onlyTrue("openDrawerOnPrint");
    out["paper"] = sstr(textAt(row, "paper"));
    // Copied as it is, without conversion, so an absent width is written as null.
    out["widthMm"] = member(row, "widthMm");
    out["primaryDeviceId"] = sstr(textAt(row, "primaryDeviceId"));
    out["priority"] = std::int64_t(priority.value_or(0));
    out["charset"] = sstr(charset.isEmpty() ? QStringLiteral("auto") : charset);
    // Only the exact text "driver" selects that mode; a missing or unknown value becomes "escpos".
    out["renderMode"] = textAt(row, "renderMode") == QStringLiteral("driver") ? "driver" : "escpos";
    out["driverFont"] = sstr(font.isEmpty() ? QStringLiteral("Segoe UI") : font);
    return out;
}

QString permissionOf(const QString &output)
{
    static const QHash<QString, QString> rights{
        {QStringLiteral("receipt"), QStringLiteral("printer.receipt")},
        {QStringLiteral("kitchen_ticket"), QStringLiteral("printer.kitchen")},
        {QStringLiteral("cup_label"), QStringLiteral("printer.cup_label")},
        {QStringLiteral("product_label"), QStringLiteral("printer.product_label")},
        {QStringLiteral("shipping_label"), QStringLiteral("printer.shipping_label")},
        {QStringLiteral("runner"), QStringLiteral("printer.runner")},
        {QStringLiteral("report"), QStringLiteral("printer.report")},
    };
    // An output outside the table, "custom" included, yields an empty string, which canSeeType
    // treats as no access without printer.manage.
    return rights.value(output);
}

bool canSeeType(const QString &output, const HasPermission &has)
{
    if (has(QStringLiteral("printer.manage")))
        return true;
    const QString right = permissionOf(output);
    return !right.isEmpty() && has(right);
}

bool canSeeRow(const Json &row, const HasPermission &has) { return canSeeType(textAt(row, "output"), has); }

std::optional<Json> livePrinter(const Json &statuses, const Json &row, const Texts &texts)
{
    if (!statuses.is_array())
        return std::nullopt;
    const QString id = texts.id.trimmed();
    const QString device = textAt(row, "primaryDeviceId");
    const QString osName = texts.systemName.trimmed();
    for (const Json &entry : statuses) {
        if (!entry.is_object())
            continue;
        // Entries are tested in list order and the first match by either rule wins. An empty id is
        // skipped so that it cannot pair with an entry that has none.
        if (!id.isEmpty() && textAt(entry, "id") == id)
            return entry;
        // Without an id match, device and system name must both agree, since a name alone could
        // fit a printer on another device.
        if (!device.isEmpty() && !osName.isEmpty() &&
            firstText(entry, {"primaryDeviceId", "device_id", "deviceId"}) == device &&
            firstText(entry, {"systemName", "system_name", "name"}) == osName)
            return entry;
    }
    return std::nullopt;
}

ConnectionsRules::Pill statusPill(const std::optional<Json> &live)
{
    using namespace ConnectionsRules;
    // Tested before "online", so a warning shows amber whatever that flag says. No live entry at
    // all ends in red.
    if (live && textAt(*live, "state") == QStringLiteral("warn"))
        return {t(QStringLiteral("Cảnh báo")), kAmber};
    if (live && asFlag(member(*live, "online")))
        return {t(QStringLiteral("Kết nối")), kGreen};
    return {t(QStringLiteral("Mất kết nối")), kRed};
}

QString summary(const Json &row)
{
    static const QHash<QString, QString> connections{
        {QStringLiteral("system"), QStringLiteral("Máy OS")},
        {QStringLiteral("browser"), QStringLiteral("Trình duyệt")},
    };
    static const QHash<QString, QString> outputs{
        {QStringLiteral("kitchen_ticket"), QStringLiteral("Phiếu bếp")},
        {QStringLiteral("receipt"), QStringLiteral("Hóa đơn")},
        {QStringLiteral("cup_label"), QStringLiteral("Tem ly")},
        {QStringLiteral("product_label"), QStringLiteral("Tem sản phẩm")},
        {QStringLiteral("shipping_label"), QStringLiteral("Tem vận đơn")},
        {QStringLiteral("runner"), QStringLiteral("Chạy món")},
        {QStringLiteral("report"), QStringLiteral("Báo cáo")},
        {QStringLiteral("custom"), QStringLiteral("Khác")},
    };
    const QString connection = connectionOf(row);
    QStringList parts;
    if (connection == QStringLiteral("lan"))
        parts << QStringLiteral("LAN");
    else
        parts << (connections.contains(connection) ? t(connections.value(connection)) : connection);
    const QString output = outputs.value(textAt(row, "output"));
    if (!output.isEmpty())
        parts << t(output);
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QString liveLine(const Json &live)
{
    QStringList parts{firstText(live, {"deviceName", "device_name"}), firstText(live, {"systemName", "system_name", "name"})};
    const QString seen = firstText(live, {"lastSeenAt", "last_seen_at"});
    if (!seen.isEmpty())
        parts << t(QStringLiteral("Lần cuối")) + QStringLiteral(": ") + seen;
    parts << firstText(live, {"statusText", "status_text"});
    // Empty parts are removed before joining, otherwise the line would show stray separators.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QString nextId(const QStringList &ids)
{
    const QSet<QString> used(ids.cbegin(), ids.cend());
    // Starting at the count plus one makes a free number likely at once, and gaps are not
    // refilled: printer_1 and printer_3 start at 3, which is taken, and give printer_4.
    qsizetype n = ids.size() + 1;
    while (used.contains(QStringLiteral("printer_%1").arg(n)))
        ++n;
    return QStringLiteral("printer_%1").arg(n);
}

Json newRow(const QString &id, const QString &deviceId)
{
    const QString label = t(QStringLiteral("Nhãn in"));
    Json row = Json::object();
    row["id"] = sstr(id);
    row["name"] = "";
    row["systemName"] = "";
    row["connection"] = "system";
    row["ip"] = "";
    row["port"] = 9100;
    row["label"] = sstr(label);
    row["type"] = sstr(label);
    row["output"] = "custom";
    row["location"] = "";
    row["active"] = true;
    row["auto"] = false;
    row["cashDrawer"] = false;
    row["openDrawerOnPrint"] = false;
    row["primaryDeviceId"] = sstr(deviceId);
    return row;
}

QVariantList chooserRows(const Json &systemPrinters)
{
    QVariantList rows;
    for (const Json &printer : systemPrinters) {
        if (!printer.is_object())
            continue;
        const QString name = textAt(printer, "name");
        QStringList second;
        const QString device = textAt(printer, "device_name");
        if (!device.isEmpty())
            second << device;
        // Only an explicit false counts as offline; a printer without the flag is listed as ready.
        const bool offline = member(printer, "online") == Json(false);
        second << (offline ? t(QStringLiteral("đang offline")) : t(QStringLiteral("đang sẵn sàng")));
        rows.append(QVariantMap{{QStringLiteral("name"), name},
                                {QStringLiteral("detail"), second.join(QStringLiteral(" · "))},
                                {QStringLiteral("offline"), offline}});
    }
    return rows;
}

QString chooserTitle(const Json &systemPrinters)
{
    return t(QStringLiteral("Máy in đang kết nối (%1)")).arg(systemPrinters.is_array() ? systemPrinters.size() : 0);
}

std::optional<QString> saveProblem(const QStringList &ids)
{
    QSet<QString> seen;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // Trimmed as in rebuildRow, so the check sees the ids that would be written: "a" and " a "
        // clash, and the message names row 2, counting from one. Only the first problem is
        // reported.
        const QString id = ids.at(i).trimmed();
        if (id.isEmpty())
            return t(QStringLiteral("Vui lòng nhập ID cho dòng máy in thứ %1")).arg(i + 1);
        if (seen.contains(id))
            return t(QStringLiteral("ID \"%1\" đã dùng cho dòng máy in khác (dòng thứ %2)")).arg(id).arg(i + 1);
        seen.insert(id);
    }
    return std::nullopt;
}

} // namespace PrinterRegistryRules
