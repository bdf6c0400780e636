/*
 * Turns JSON replies about connections, print jobs and the card terminal into the texts and pills
 * shown on screen, and card terminal fields back into JSON. Reads go through member and textAt, so
 * a missing key or a value of the wrong shape ends in a fallback such as "—" or a default rather
 * than an exception. The title and subtitle builders combine the label functions with whatever
 * fields are present. No state is kept between calls beyond constant lookup tables.
 */
#include "connections_rules.h"

#include "l10n.h"
#include "utils/business_date_time.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"

namespace ConnectionsRules {

namespace {

// Returns a reference, either into `object` or to the shared null, so `object` must outlive the
// result. Never pass a temporary and keep what comes back.
const Json &member(const Json &object, const char *key)
{
    static const Json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    // An absent key and a stored null look the same to callers, which is what lets calls be
    // nested: a missing parent simply yields null for its child.
    return it == object.end() ? none : *it;
}

const QString kDash = QStringLiteral("—");

} // namespace

QString textAt(const Json &object, const char *key) { return asText(member(object, key)); }

Json mapEntries(const Json &list, size_t limit)
{
    Json out = Json::array();
    if (!list.is_array())
        return out;
    for (const Json &entry : list) {
        // The limit counts kept entries, not visited ones: with a limit of 2, the list [1, {a},
        // {b}, {c}] gives [{a}, {b}].
        if (out.size() >= limit)
            break;
        if (entry.is_object())
            out.push_back(entry);
    }
    return out;
}

QString withoutExceptionPrefix(QString message)
{
    // Only a prefix at the very start goes, and only once; 11 is the length of "Exception: "
    // including its space.
    if (message.startsWith(QStringLiteral("Exception: ")))
        message.remove(0, 11);
    return message;
}

QString pingLabel(qint64 ms)
{
    // The bounds are half open: 119 is fast, 120 to 399 is normal, and 400 is already slow.
    if (ms < 120)
        return QStringLiteral("Nhanh");
    if (ms >= 400)
        return t(QStringLiteral("Chậm"));
    return t(QStringLiteral("Bình thường"));
}

Pill apiPill(const Json &probe)
{
    if (asFlag(member(probe, "ok"))) {
        const qint64 ms = asInt(member(probe, "durationMs"));
        // Uses the same bounds as pingLabel, so word and colour agree: 120 ms is amber, 400 ms is
        // red. Change both together.
        const QString color = ms < 120 ? kGreen : ms < 400 ? kAmber : kRed;
        return {QStringLiteral("OK · %1ms · %2").arg(ms).arg(pingLabel(ms)), color};
    }
    const qint64 code = asInt(member(probe, "statusCode"));
    // A status code of zero or less is taken as no HTTP answer, so the exception type, when there
    // is one, is the only detail to show.
    if (code <= 0) {
        const QString type = textAt(probe, "exceptionType");
        return {type.isEmpty() ? QStringLiteral("Mất kết nối") : QStringLiteral("Mất kết nối · ") + type, kRed};
    }
    return {t(QStringLiteral("Server lỗi (HTTP %1)")).arg(code), kRed};
}

Pill internetPill(const std::optional<Json> &status, bool probing)
{
    // Without a status, amber means a measurement is running and grey means there is nothing to
    // tell yet.
    if (!status)
        return probing ? Pill{t(QStringLiteral("Đang đo…")), kAmber} : Pill{kDash, kGrey};
    if (asFlag(member(*status, "internet")))
        return {QStringLiteral("OK · %1ms").arg(asInt(member(member(*status, "internetCheck"), "latency_ms"))), kGreen};
    return {t(QStringLiteral("Không ra được internet")), kRed};
}

QList<Pill> storagePills(const std::optional<Json> &status)
{
    // There are three pills on both paths, in the order database, realtime, long-term storage, so
    // a caller can rely on the positions.
    if (!status)
        return {{kDash, kGrey}, {kDash, kGrey}, {kDash, kGrey}};
    const Json &storage = member(*status, "storage");
    // An empty text counts as absent. With no `storage` at all, the first pill still reads "SQLite
    // · WAL mode".
    const auto orElse = [&](const char *key, const QString &fallback) {
        const QString text = textAt(storage, key);
        return text.isEmpty() ? fallback : text;
    };
    return {{orElse("database", QStringLiteral("SQLite")) + QStringLiteral(" · ") +
                 orElse("databaseMode", QStringLiteral("WAL")) + QStringLiteral(" mode"),
             kGreen},
            {orElse("realtime", QStringLiteral("Socket.IO")), kGreen},
            {orElse("longTerm", QStringLiteral("Permanent JSON")), kGreen}};
}

QString serverIpsText(const Json &status)
{
    QStringList ips;
    const Json &list = member(status, "serverIps");
    if (list.is_array()) {
        for (const Json &ip : list) {
            const QString text = asText(ip);
            if (!text.isEmpty())
                ips << text;
        }
    }
    return ips.isEmpty() ? kDash : ips.join(QStringLiteral(", "));
}

QString endpointText(const Json &probe)
{
    const QString target = textAt(probe, "target");
    return target.isEmpty() ? kDash : target + QStringLiteral("/health");
}

QString deviceLabel(const QString &device)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("admin"), QStringLiteral("Bảng quản lý")},
        {QStringLiteral("pos"), QStringLiteral("POS nhà hàng")},
        {QStringLiteral("retail"), QStringLiteral("Bán lẻ (Retail POS)")},
        {QStringLiteral("kds"), QStringLiteral("Màn bếp (KDS)")},
        {QStringLiteral("ipad"), QStringLiteral("iPad khách")},
        {QStringLiteral("online"), QStringLiteral("Kênh online")},
    };
    if (device == QStringLiteral("warehouse"))
        return QStringLiteral("Kho");
    // The table holds untranslated source texts and t() runs on each call, so the static table
    // does not freeze one language.
    if (const auto it = labels.find(device); it != labels.end())
        return t(*it);
    if (device.isEmpty() || device == QStringLiteral("unknown"))
        return t(QStringLiteral("Thiết bị"));
    // A device code without a label is shown as it is, so a new kind of device stays recognisable.
    return device;
}

QString roleLabel(const QString &role)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("manager"), QStringLiteral("Quản lý")},
        {QStringLiteral("cashier"), QStringLiteral("Thu ngân")},
        {QStringLiteral("kitchen"), QStringLiteral("Bếp")},
        {QStringLiteral("warehouse"), QStringLiteral("Thủ kho")},
    };
    // Both roles share one label, so the title does not tell an owner from an admin.
    if (role == QStringLiteral("owner") || role == QStringLiteral("admin"))
        return QStringLiteral("Admin");
    if (const auto it = labels.find(role); it != labels.end())
        return t(*it);
    return role;
}

QString connectionAddress(const QString &ip)
{
    QString address = ip;
    if (const qsizetype at = address.indexOf(QStringLiteral("::ffff:")); at >= 0)
        address.remove(at, 7);
    if (address == QStringLiteral("::1") || address == QStringLiteral("127.0.0.1"))
        return QStringLiteral("localhost");
    return address;
}

QString connectionTitle(const Json &connection)
{
    const QString user = textAt(connection, "user_name");
    // Without a user the device names the connection and the role is ignored; connectionSubtitle
    // shows the device in either case.
    if (user.isEmpty())
        return deviceLabel(textAt(connection, "device"));
    const QString role = textAt(connection, "user_role");
    return role.isEmpty() ? user : user + QStringLiteral(" · ") + roleLabel(role);
}

QString connectionSubtitle(const Json &connection)
{
    QStringList parts;
    parts << deviceLabel(textAt(connection, "device"));
    // The address and the time are left out when empty, so the join leaves no stray separators.
    if (const QString address = connectionAddress(textAt(connection, "ip")); !address.isEmpty())
        parts << address;
    const QString when = BusinessDateTime::dateTime(textAt(connection, "connectedAt"));
    if (!when.isEmpty())
        parts << QStringLiteral("kết nối ") + when;
    return parts.join(QStringLiteral(" · "));
}

QString connectionIcon(const QString &device)
{
    static const QHash<QString, QString> icons{
        {QStringLiteral("admin"), QStringLiteral("grid")},
        {QStringLiteral("kds"), QStringLiteral("kitchen")},
        {QStringLiteral("ipad"), QStringLiteral("tablet")},
        {QStringLiteral("retail"), QStringLiteral("store")},
    };
    return icons.value(device, QStringLiteral("receipt"));
}

QString outputLabel(const QString &type)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("kitchen_ticket"), QStringLiteral("Phiếu bếp")},
        {QStringLiteral("receipt"), QStringLiteral("Hóa đơn")},
        {QStringLiteral("product_label"), QStringLiteral("Tem sản phẩm")},
        {QStringLiteral("shipping_label"), QStringLiteral("Tem vận đơn")},
        {QStringLiteral("runner"), QStringLiteral("Phiếu chạy")},
        {QStringLiteral("report"), QStringLiteral("Báo cáo")},
        {QStringLiteral("test"), QStringLiteral("In thử")},
        {QStringLiteral("cash_drawer"), QStringLiteral("Mở két")},
    };
    if (type == QStringLiteral("cup_label"))
        return QStringLiteral("Tem ly");
    if (const auto it = labels.find(type); it != labels.end())
        return t(*it);
    // An unknown type is shown by its code; only an empty one gets the general word for printing.
    return type.isEmpty() ? t(QStringLiteral("In")) : type;
}

QString jobTitle(const Json &job)
{
    const QString kind = outputLabel(textAt(job, "type"));
    const QString title = textAt(job, "title");
    return title.isEmpty() ? kind : kind + QStringLiteral(" · ") + title;
}

QString jobSubtitle(const Json &job, const Json &printers)
{
    QString printer = textAt(job, "printer");
    if (!printer.isEmpty() && printers.is_array()) {
        for (const Json &row : printers) {
            // A matching row without a label does not end the search, since a later row with the
            // same id may have one. If none has, the printer's id stays as its name.
            if (textAt(row, "id") != printer)
                continue;
            if (const QString label = textAt(row, "label"); !label.isEmpty()) {
                printer = label;
                break;
            }
        }
    }
    QStringList parts;
    if (!printer.isEmpty())
        parts << printer;
    const QString when = BusinessDateTime::dateTime(textAt(job, "created_at"));
    if (!when.isEmpty())
        parts << when;
    return parts.join(QStringLiteral(" · "));
}

Pill jobPill(const QString &status)
{
    if (status == QStringLiteral("queued"))
        return {t(QStringLiteral("Chờ in")), kAmber};
    if (status == QStringLiteral("printing"))
        return {t(QStringLiteral("Đang in")), kBrown};
    if (status == QStringLiteral("printed"))
        return {t(QStringLiteral("Đã in")), kGreen};
    if (status == QStringLiteral("failed"))
        return {t(QStringLiteral("Lỗi")), kRed};
    // An unknown status keeps its raw text in grey, so it cannot be mistaken for success or
    // failure.
    return {status, kGrey};
}

CardTerminal readCardTerminal(const Json &operationsConfig)
{
    const Json &card = member(member(operationsConfig, "payment"), "cardTerminal");
    CardTerminal out;
    // The fallbacks are the defaults already in `out`, so they are defined once, in the struct. A
    // stored empty `ip` therefore reads as 127.0.0.1.
    const auto orElse = [&](const char *key, const QString &fallback) {
        const QString text = textAt(card, key);
        return text.isEmpty() ? fallback : text;
    };
    out.mode = orElse("mode", out.mode);
    out.provider = orElse("provider", out.provider);
    out.terminalName = textAt(card, "terminalName");
    out.ip = orElse("ip", out.ip);
    out.port = orElse("port", out.port);
    const Json &autoPrint = member(card, "autoPrint");
    // A missing or null value means on; only a stored value that asFlag rejects turns automatic
    // printing off.
    out.autoPrint = autoPrint.is_null() || asFlag(autoPrint);
    return out;
}

std::optional<int> portToSave(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 25000;
    // isDigit also accepts digits of other scripts, so the second test limits the text to ASCII 0
    // to 9. Signs and inner spaces are refused too: "+80" gives none.
    for (const QChar c : trimmed) {
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    }
    bool ok = false;
    const int port = trimmed.toInt(&ok);
    // `ok` catches numbers too large for an int, such as "99999999999"; the range test catches "0"
    // and "70000".
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

// Writes the keys that readCardTerminal reads. The port comes from the parameter, as a number;
// `fields.port` is the typed text and is not used here.
Json cardTerminalJson(const CardTerminal &fields, int port)
{
    Json card = Json::object();
    card["mode"] = sstr(fields.mode);
    card["provider"] = sstr(fields.provider.trimmed());
    card["terminalName"] = sstr(fields.terminalName.trimmed());
    card["ip"] = sstr(fields.ip.trimmed());
    card["port"] = port;
    card["autoPrint"] = fields.autoPrint;
    return card;
}

} // namespace ConnectionsRules
