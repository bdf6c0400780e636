/*
 * Turns the rows of two logs, the audit log and the system log, into one list and into the texts
 * that the list and the detail dialogs show. Pages enter through auditEntries and systemEntries,
 * which wrap each row in an Entry, and sortAndDedup then makes one newest-first list of them. An
 * audit row's detail text goes through detailMap before summaryFor and auditDetailLines read it,
 * while system rows are read directly by field name. The period functions turn a chosen period and
 * an anchor date into local bounds, labels and UTC query texts. Nothing here keeps state between
 * calls apart from constant tables built on first use, and these hold untranslated words, so a
 * change of language takes effect on the next call.
 */
#include "activity_log_rules.h"

#include "l10n.h"
#include "services/log_redaction.h"
#include "services/system_log.h"
#include "utils/business_date_time.h"
#include "utils/json_read.h"
#include "utils/mojibake.h"

#include <QSet>

#include <algorithm>

namespace ActivityLogRules {

QString textOf(const Json &value)
{
    // The one door for server texts: the shared repair of mis-decoded UTF-8 goes here.
    return repairMojibake(jsonValueText(value));
}

// Makes one line of a text: each run of white space or control characters becomes one space, and
// leading and trailing runs vanish. "  a\n\n b  " gives "a b". A cut text is at most `maxChars`
// long plus the ellipsis.
QString rowText(const QString &text, int maxChars)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), maxChars + 1));
    bool blank = false;
    // The `<=` lets the output grow past the limit before the loop stops, which is how the cut
    // below knows that something was left over. With a limit of 3, "abcdef" stops at "abcd" and
    // becomes "abc…", while "abc" stays whole. It also spares reading the rest of a very long
    // text.
    for (qsizetype i = 0; i < text.size() && out.size() <= maxChars; ++i) {
        const QChar c = text.at(i);
        const bool space = c.isSpace() || c.category() == QChar::Other_Control;
        if (space) {
            // A gap is only remembered here and written once a visible character follows, so none
            // is left at the end; while the output is empty it is not remembered at all.
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += QLatin1Char(' ');
        blank = false;
        out += c;
    }
    if (out.size() > maxChars) {
        out.truncate(maxChars);
        // Never end on half of a surrogate pair.
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
        out += QChar(0x2026);
    }
    return out;
}

double numberOf(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    bool ok = false;
    const double n = textOf(value).trimmed().toDouble(&ok);
    return ok ? n : 0;
}

QString two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Prints the hour as the value carries it, with no change of zone; a caller that wants local time
// converts first.
QString hm(const QDateTime &value) { return two(value.time().hour()) + QLatin1Char(':') + two(value.time().minute()); }

// 14 March 2026 reads 2026年03月14日 in Chinese and 14/03/2026 in the other languages.
QString dmy(const QDate &value)
{
    if (L10n::locale() == QLatin1String("zh"))
        return QString::number(value.year()) + QStringLiteral("年") + two(value.month()) + QStringLiteral("月")
               + two(value.day()) + QStringLiteral("日");
    return two(value.day()) + QLatin1Char('/') + two(value.month()) + QLatin1Char('/') + QString::number(value.year());
}

// ---- categories and periods

const QList<Category> &categories()
{
    // "all" must stay first, because categoryOf falls back to the front of the list. Several
    // values in one field are joined by commas without spaces.
    static const QList<Category> list = {
        {QStringLiteral("all"), QStringLiteral("Tất cả"), true, true, {}, {}, {}},
        {QStringLiteral("user"), QStringLiteral("Hoạt động người dùng"), true, false, {}, {}, {}},
        {QStringLiteral("system"), QStringLiteral("Hệ thống"), false, true, {}, {}, {}},
        {QStringLiteral("warn"), QStringLiteral("Cảnh báo"), false, true, QStringLiteral("warn"), {}, {}},
        {QStringLiteral("error"), QStringLiteral("Lỗi"), false, true, QStringLiteral("error,fatal"), {}, {}},
        {QStringLiteral("crash"), QStringLiteral("Crash nghiêm trọng"), false, true, {}, {},
         QStringLiteral("crash,uncaught_exception")},
        {QStringLiteral("api"), QStringLiteral("API"), false, true, {}, {},
         QStringLiteral("api_error,api_timeout,api_offline,slow_request,backend_exception")},
        {QStringLiteral("socket"), QStringLiteral("Socket"), false, true, {}, QStringLiteral("socket"), {}},
        {QStringLiteral("payment"), QStringLiteral("Thanh toán"), false, true, {}, {},
         QStringLiteral("payment_failed,card_terminal_error")},
        {QStringLiteral("printer"), QStringLiteral("Máy in"), false, true, {}, QStringLiteral("printer"), {}},
        {QStringLiteral("sync"), QStringLiteral("Đồng bộ"), false, true, {}, {},
         QStringLiteral("sync_failed,socket_disconnect,socket_reconnect,network_offline,network_online")},
        {QStringLiteral("update"), QStringLiteral("Cập nhật app"), false, true, {}, QStringLiteral("updater"), {}},
    };
    return list;
}

// The reference points into the constant list and stays valid while the program runs. An unknown
// key gives "all" rather than failing.
const Category &categoryOf(const QString &key)
{
    for (const Category &c : categories()) {
        if (c.key == key)
            return c;
    }
    return categories().front();
}

// "API" and "Socket" are shown as they stand in every language; the other labels are translated at
// the time of the call.
QString categoryLabel(const Category &category)
{
    if (category.key == QLatin1String("api") || category.key == QLatin1String("socket"))
        return category.label;
    return t(category.label);
}

const QStringList &periodKeys()
{
    // The empty key stands for the whole history: rangeOf gives it no bounds and periodOptionLabel
    // its last label.
    static const QStringList keys = {QString(),
                                     QStringLiteral("day"),
                                     QStringLiteral("week"),
                                     QStringLiteral("month"),
                                     QStringLiteral("quarter"),
                                     QStringLiteral("year")};
    return keys;
}

QString periodOptionLabel(const QString &period)
{
    if (period == QLatin1String("day"))
        return t(QStringLiteral("Theo ngày"));
    if (period == QLatin1String("week"))
        return t(QStringLiteral("Theo tuần"));
    if (period == QLatin1String("month"))
        return t(QStringLiteral("Theo tháng"));
    if (period == QLatin1String("quarter"))
        return t(QStringLiteral("Theo quý"));
    if (period == QLatin1String("year"))
        return t(QStringLiteral("Theo năm"));
    return t(QStringLiteral("Tất cả lịch sử"));
}

namespace {
QDateTime midnight(const QDate &day) { return QDateTime(day, QTime(0, 0), Qt::LocalTime); }
// Integer division drops the month's place within its quarter: August gives (8 - 1) / 3 = 2, then
// 2 * 3 + 1 = 7, so July.
int quarterStartMonth(int month) { return (month - 1) / 3 * 3 + 1; }
} // namespace

// `from` is the local midnight that opens the period holding the anchor, and `to` is the one that
// opens the next period, so the last day shown is the day before `to`. An unknown or empty period
// leaves both unset.
Range rangeOf(const QString &period, const QDateTime &anchor)
{
    const QDate d = anchor.toLocalTime().date();
    // Calendar days rather than 24-hour steps, so a zone with daylight saving keeps whole days.
    if (period == QLatin1String("day"))
        return {midnight(d), midnight(d.addDays(1))};
    if (period == QLatin1String("week")) {
        // dayOfWeek counts Monday as 1 and Sunday as 7. Saturday 14 March 2026 is 6, so it goes
        // back 5 days to 9 March, and the range ends on 16 March.
        const QDate monday = d.addDays(-(d.dayOfWeek() - 1));
        return {midnight(monday), midnight(monday.addDays(7))};
    }
    if (period == QLatin1String("month")) {
        const QDate first(d.year(), d.month(), 1);
        return {midnight(first), midnight(first.addMonths(1))};
    }
    if (period == QLatin1String("quarter")) {
        // 14 March falls in the quarter from 1 January, which ends as 1 April begins.
        const QDate first(d.year(), quarterStartMonth(d.month()), 1);
        return {midnight(first), midnight(first.addMonths(3))};
    }
    if (period == QLatin1String("year")) {
        const QDate first(d.year(), 1, 1);
        return {midnight(first), midnight(first.addYears(1))};
    }
    return {};
}

// Moves the anchor by `delta` periods, backwards when negative. The result need not be the start
// of a period, as rangeOf finds that from any day within it.
QDateTime shiftAnchor(const QString &period, const QDateTime &anchor, int delta)
{
    const QDate d = anchor.toLocalTime().date();
    if (period == QLatin1String("day"))
        return anchor.addDays(delta);
    // Widened before the multiplication, so a large `delta` cannot overflow an int.
    if (period == QLatin1String("week"))
        return anchor.addDays(7 * qint64(delta));
    // Counts from the first of the month because addMonths shortens a day that the target month
    // lacks: 31 January would become 28 February and then 28 March.
    if (period == QLatin1String("month"))
        return midnight(QDate(d.year(), d.month(), 1).addMonths(delta));
    // Three months on from any month lands in the next quarter, so the quarter's own start is not
    // needed: May plus one gives 1 August, which rangeOf widens to July to September.
    if (period == QLatin1String("quarter"))
        return midnight(QDate(d.year(), d.month(), 1).addMonths(3 * delta));
    if (period == QLatin1String("year"))
        return midnight(QDate(d.year() + delta, 1, 1));
    return anchor;
}

QString periodLabel(const QString &period, const QDateTime &anchor)
{
    const Range r = rangeOf(period, anchor);
    // Missing bounds mean a period that rangeOf does not know, the empty one included.
    if (!r.from || !r.to)
        return t(QStringLiteral("Tất cả lịch sử"));
    const QDate from = r.from->date();
    if (period == QLatin1String("day"))
        return dmy(from);
    // `to` is already the next Monday, so a day is taken off to name the Sunday: 09/03/2026 -
    // 15/03/2026.
    if (period == QLatin1String("week"))
        return dmy(from) + QStringLiteral(" - ") + dmy(r.to->date().addDays(-1));
    if (period == QLatin1String("month"))
        return t(QStringLiteral("Tháng")) + QLatin1Char(' ') + QString::number(from.month()) + QLatin1Char('/')
               + QString::number(from.year());
    if (period == QLatin1String("quarter"))
        return t(QStringLiteral("Quý")) + QLatin1Char(' ') + QString::number((from.month() - 1) / 3 + 1)
               + QLatin1Char('/') + QString::number(from.year());
    // Only "year" is left here, since rangeOf gives bounds to five periods and the other four have
    // returned.
    return t(QStringLiteral("Năm")) + QLatin1Char(' ') + QString::number(from.year());
}

// Writes a bound for a query in UTC, or nothing when there is no bound. Local midnight of 14 March
// in a zone seven hours ahead becomes 2026-03-13T17:00:00.000Z. The Z is added by hand because the
// format writes no zone.
QString utcBound(const std::optional<QDateTime> &bound)
{
    if (!bound)
        return {};
    return bound->toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// ---- the merged list

QString Entry::id() const { return row ? textOf(at(*row, "id")) : QString(); }

// The log's kind is part of the key because an audit row and a system row may carry the same id
// without being the same event. A row with no id has an empty key, which sortAndDedup takes as
// "cannot be compared".
QString Entry::key() const
{
    const QString own = id();
    if (own.isEmpty())
        return {};
    return (isSystem ? QStringLiteral("true:") : QStringLiteral("false:")) + own;
}

namespace {
Entry entryOf(bool isSystem, Json row)
{
    Entry e;
    e.isSystem = isSystem;
    // The two logs name their time differently. A time that cannot be read leaves `timeMs` unset,
    // and the entry is still kept.
    const QString time = textOf(at(row, isSystem ? "timestamp" : "created_at"));
    if (const auto parsed = BusinessDateTime::parseIso(time))
        e.timeMs = parsed->toMSecsSinceEpoch();
    // Moved last, after the time has been read from it. Copies of an Entry share this one row.
    e.row = std::make_shared<Json>(std::move(row));
    return e;
}
} // namespace

// A page that is not an array gives an empty list. Each item of an array gives one entry, in the
// page's order.
QList<Entry> auditEntries(const Json &page)
{
    QList<Entry> out;
    if (!page.is_array())
        return out;
    for (const Json &item : page) {
        if (item.is_object()) {
            out.append(entryOf(false, item));
        } else {
            // A bare value is kept as the detail of an otherwise empty row. Having no id or time,
            // it sorts as time 0 and is not dropped as a duplicate.
            Json wrapped = Json::object();
            wrapped["detail"] = item;
            out.append(entryOf(false, std::move(wrapped)));
        }
    }
    return out;
}

// Unlike auditEntries, this leaves out items that are not objects.
QList<Entry> systemEntries(const Json &page)
{
    QList<Entry> out;
    if (!page.is_array())
        return out;
    // Masked as they arrive: the row, its detail and its copied JSON never hold a secret in clear,
    // whatever the server kept.
    for (const Json &item : page) {
        if (item.is_object())
            out.append(entryOf(true, LogRedaction::maskValue(item)));
    }
    return out;
}

// Sorting comes first, so of several entries with one key the newest stays; at equal times the
// stable sort keeps the one that stood first in the list.
void sortAndDedup(QList<Entry> &entries)
{
    // An entry without a time counts as 0, the start of 1970, and so falls below those with a
    // later date.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.timeMs.value_or(0) > b.timeMs.value_or(0); });
    QSet<QString> seen;
    QList<Entry> kept;
    kept.reserve(entries.size());
    for (Entry &e : entries) {
        const QString key = e.key();
        // Entries without an id are all kept, as nothing shows that two of them are the same.
        if (!key.isEmpty()) {
            if (seen.contains(key))
                continue;
            seen.insert(key);
        }
        kept.append(std::move(e));
    }
    entries = std::move(kept);
}

// ---- audit rows

bool isErrorAction(const QString &action)
{
    return action == QLatin1String("system.error") || action.endsWith(QLatin1String(".error"));
}

bool isEncrypted(const Json &value)
{
    const QString text = textOf(value);
    return text.startsWith(QLatin1String("__ENC__:")) || text.startsWith(QLatin1String("__ENC_GCM__:"));
}

// Gives an object whatever the text holds, so callers can look up fields without checking its
// kind. Empty text gives an empty object.
Json detailMap(const QString &detailText)
{
    const QString text = detailText.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1String("__ENC__:")))
        return Json::object();
    // The last argument turns exceptions off: text that is not JSON comes back as a discarded
    // value, and is kept as plain words under "raw".
    const Json parsed = Json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded()) {
        Json out = Json::object();
        out["raw"] = sstr(text);
        return out;
    }
    if (parsed.is_object())
        return parsed;
    // Valid JSON that is not an object also goes under "raw" but keeps its type: [1,2] becomes
    // {"raw": [1,2]}, which stringify later prints as JSON.
    Json out = Json::object();
    out["raw"] = parsed;
    return out;
}

// Null gives an empty text, which auditDetailLines takes as "no line". Strings are trimmed, and
// objects and arrays become indented JSON.
QString stringify(const Json &value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return textOf(value).trimmed();
    if (value.is_number() || value.is_boolean())
        return textOf(value);
    // Letters beyond ASCII stay readable, and bytes that are not valid UTF-8 are replaced; the
    // default handler would throw on them.
    return qstr(value.dump(2, ' ', false, Json::error_handler_t::replace));
}

namespace {
// The value of `key`, or of `fallback` when `key` is absent or null.
const Json &eitherOf(const Json &map, const char *key, const char *fallback)
{
    // Only null leads to the fallback. An empty string counts as present, so {"message": "",
    // "error": "x"} gives the empty message.
    const Json &v = at(map, key);
    return v.is_null() && fallback ? at(map, fallback) : v;
}

struct PrefixRule {
    QStringList prefixes;
    const char *title;
};
} // namespace

// Gives a row its title and second line by the first rule that matches, so the order counts:
// errors, then whole action names, then prefixes. "menu.error" must be read as an error before the
// "menu." prefix can claim it.
Summary summaryFor(const QString &action, const Json &detail, const QString &actor)
{
    const QString message = stringify(eitherOf(detail, "message", "error"));
    const QString code = stringify(at(detail, "code"));
    const QString target = stringify(eitherOf(detail, "target", "path"));
    const bool nobody = actor.isEmpty() || actor == QLatin1String("system");
    const QString who = nobody ? t(QStringLiteral("Hệ thống")) : actor;
    // The message explains an error better than its code, which stands in only when there is no
    // message.
    const QString cause = message.isEmpty() ? code : message;

    // Must come before the general ".error" test, which this action would also pass.
    if (action == QLatin1String("system.error"))
        return {t(QStringLiteral("Hệ thống gặp lỗi khi xử lý một thao tác.")), cause};
    if (action.endsWith(QLatin1String(".error")))
        return {t(QStringLiteral("Thao tác phát sinh lỗi.")), cause};
    // The name is filled in after translation, so the text looked up is the same whoever acted,
    // and a translation has to keep the %1.
    if (action == QLatin1String("auth.login"))
        return {t(QStringLiteral("%1 đã đăng nhập vào hệ thống.")).arg(who), target};
    if (action == QLatin1String("auth.logout"))
        return {t(QStringLiteral("%1 đã đăng xuất khỏi hệ thống.")).arg(who), target};
    if (action == QLatin1String("device.connect"))
        return {t(QStringLiteral("%1 vừa kết nối vào hệ thống.")).arg(who), target};
    if (action == QLatin1String("db.reset_transactions"))
        return {t(QStringLiteral("Đã dọn sạch dữ liệu giao dịch và reset bàn.")),
                t(QStringLiteral("Thao tác quản trị cơ sở dữ liệu"))};
    if (action == QLatin1String("config.export"))
        return {t(QStringLiteral("Đã xuất cấu hình hệ thống.")), {}};
    if (action == QLatin1String("config.import"))
        return {t(QStringLiteral("Đã phục hồi cấu hình hệ thống.")), {}};

    static const QList<std::pair<const char *, const char *>> exact = {
        {"payment.done", "Đã ghi nhận thanh toán."},
        {"retail.refund", "Bill bán lẻ đã bị xóa khỏi lịch sử (trả hàng / hoàn hàng)."},
        {"order.refund", "Bill F&B đã bị xóa khỏi lịch sử (trả hàng / hoàn hàng)."},
        {"invoice.cancel", "Đã hủy hóa đơn."},
        {"print.job", "Đã tạo lệnh in."},
        {"dms.upload", "Đã tải tài liệu lên hệ thống."},
        {"dms.update", "Đã cập nhật tài liệu."},
        {"dms.delete", "Đã xóa tài liệu."},
    };
    for (const auto &[code_, title] : exact) {
        if (action == QLatin1String(code_))
            return {t(QString::fromUtf8(title)), target};
    }
    // The dot belongs to each prefix, so "menu.update" matches while an action such as
    // "menus.update" does not.
    static const QList<PrefixRule> prefixed = {
        {{QStringLiteral("menu.")}, "Đã cập nhật thực đơn."},
        {{QStringLiteral("sku."), QStringLiteral("inventory.")}, "Đã cập nhật hàng hóa/kho."},
        {{QStringLiteral("voucher.")}, "Đã cập nhật voucher."},
        {{QStringLiteral("user."), QStringLiteral("permission.")}, "Đã cập nhật nhân sự/phân quyền."},
    };
    for (const PrefixRule &rule : prefixed) {
        for (const QString &p : rule.prefixes) {
            if (action.startsWith(p))
                return {t(QString::fromUtf8(rule.title)), target};
        }
    }
    // An action no rule knows is titled by its own name, so new kinds of rows still show
    // something.
    return {action.isEmpty() ? t(QStringLiteral("Hoạt động hệ thống")) : action, message};
}

namespace {
const QList<std::pair<const char *, const char *>> &auditFieldLabels()
{
    // Only names the fields: auditDetailLines takes their order from the detail, not from this
    // table.
    static const QList<std::pair<const char *, const char *>> labels = {
        {"device_id", "Mã thiết bị"},       {"device_name", "Tên thiết bị"},
        {"app_version", "Phiên bản app"},   {"build_number", "Số build"},
        {"platform", "Nền tảng"},           {"os_version", "Hệ điều hành"},
        {"correlation_id", "Mã truy vết"},  {"event_id", "Mã sự kiện"},
        {"request_id", "Mã yêu cầu"},       {"actor_id", "Mã người thao tác"},
        {"actor_name", "Người thao tác"},   {"actor_role", "Vai trò"},
        {"branch_id", "Mã chi nhánh"},      {"branch_name", "Chi nhánh"},
        {"table_id", "Mã bàn"},             {"table_name", "Tên bàn"},
        {"table_zone", "Khu vực bàn"},      {"order_id", "Mã đơn hàng"},
        {"bill_no", "Số hóa đơn"},          {"item_id", "Mã dòng hàng"},
        {"item_name", "Tên hàng hóa / món"}, {"item_sku", "SKU"},
        {"quantity", "Số lượng"},           {"price", "Đơn giá"},
        {"previous_state", "Trạng thái trước"}, {"new_state", "Trạng thái mới"},
        {"reason", "Lý do"},                {"timestamp", "Thời điểm"},
        {"audit_source", "Nguồn thao tác"},
    };
    return labels;
}
} // namespace

// Lists the cause, code, place, status and details first in a fixed order, then the remaining
// fields in the detail's own order. Empty values get no line.
QList<Line> auditDetailLines(const Json &detail)
{
    QList<Line> lines;
    const auto add = [&lines](const QString &label, const QString &value) {
        if (!value.isEmpty())
            lines.append({label, value});
    };
    add(t(QStringLiteral("Nguyên nhân")), stringify(eitherOf(detail, "message", "error")));
    add(t(QStringLiteral("Mã lỗi")), stringify(at(detail, "code")));
    // Method and path share one line, such as "POST /api/einvoices/issue"; with one of them
    // missing, the other stands alone without a stray space.
    QStringList where;
    for (const char *key : {"method", "path"}) {
        const QString v = textOf(at(detail, key));
        if (!v.isEmpty())
            where << v;
    }
    add(t(QStringLiteral("Vị trí")), where.join(QLatin1Char(' ')));
    add(t(QStringLiteral("Mã trạng thái")), stringify(at(detail, "status")));
    const Json &details = at(detail, "details");
    // Falls from "details" to "detail" and then to "raw", where detailMap puts whatever was not an
    // object.
    add(t(QStringLiteral("Chi tiết")), stringify(details.is_null() ? eitherOf(detail, "detail", "raw") : details));
    // Fields that have had their turn above, and the stack, which auditStack gives separately. A
    // field given its own line above must be added here too, or it shows twice.
    static const QSet<QString> known = {
        QStringLiteral("message"), QStringLiteral("error"),   QStringLiteral("code"),   QStringLiteral("method"),
        QStringLiteral("path"),    QStringLiteral("status"),  QStringLiteral("details"), QStringLiteral("detail"),
        QStringLiteral("raw"),     QStringLiteral("stack"),
    };
    // On an array, items() would hand out the positions as keys and list them as fields.
    if (detail.is_object()) {
        for (const auto &[key, value] : detail.items()) {
            const QString k = qstr(key);
            if (known.contains(k))
                continue;
            // A field without an entry in the table keeps its raw key as its label.
            QString label = k;
            for (const auto &[field, name] : auditFieldLabels()) {
                if (key == field) {
                    label = QString::fromUtf8(name);
                    break;
                }
            }
            add(t(label), stringify(value));
        }
    }
    return lines;
}

QString auditStack(const Json &detail) { return stringify(at(detail, "stack")); }

// ---- system rows

bool isErrorLevel(const QString &level) { return level == QLatin1String("error") || level == QLatin1String("fatal"); }

// A level not named here gets the same red as "error", so an unknown one stands out instead of
// passing for information.
QColor levelColor(const QString &level)
{
    if (level == QLatin1String("debug"))
        return QColor(0x9A, 0xA3, 0xB2);
    if (level == QLatin1String("info"))
        return QColor(0x08, 0x91, 0xB2);
    if (level == QLatin1String("warn"))
        return QColor(0xD9, 0x77, 0x06);
    if (level == QLatin1String("fatal"))
        return QColor(0x7F, 0x1D, 0x1D);
    return QColor(0xFF, 0x6B, 0x6B);
}

// These short tags are the same in every language. A source not listed is shown in capitals:
// "kitchen" gives "KITCHEN".
QString sourceLabel(const QString &source)
{
    static const QList<std::pair<QString, QString>> labels = {
        {SystemLog::kAppSource, QStringLiteral("APP")},  {QStringLiteral("backend"), QStringLiteral("API")},
        {QStringLiteral("socket"), QStringLiteral("SOCKET")}, {QStringLiteral("printer"), QStringLiteral("PRINTER")},
        {QStringLiteral("payment"), QStringLiteral("PAYMENT")}, {QStringLiteral("updater"), QStringLiteral("UPDATE")},
        {QStringLiteral("misa"), QStringLiteral("MISA")},     {QStringLiteral("database"), QStringLiteral("DB")},
        {QStringLiteral("sync"), QStringLiteral("SYNC")},
    };
    for (const auto &[key, label] : labels) {
        if (source == key)
            return label;
    }
    return source.toUpper();
}

// Goes through numberOf, so both 1 and "1" count as resolved; a missing value does not.
bool isResolvedValue(const Json &value) { return numberOf(value) == 1; }

// The table sets both the order and the choice of fields: empty values are skipped, and a field it
// does not list, such as "stack_trace", gets no line here.
QList<Line> systemFieldLines(const Json &row)
{
    static const QList<std::pair<const char *, const char *>> fields = {
        {"event_type", "Loại sự kiện"},   {"source", "Nguồn"},           {"level", "Mức độ"},
        {"timestamp", "Thời điểm"},       {"device_id", "Mã thiết bị"},  {"device_name", "Tên thiết bị"},
        {"user_id", "Mã người dùng"},     {"username", "Người dùng"},    {"branch_id", "Chi nhánh"},
        {"branch_name", "Tên chi nhánh"}, {"app_version", "Phiên bản app"}, {"build_number", "Số build"},
        {"platform", "Nền tảng"},         {"os_version", "Hệ điều hành"}, {"screen", "Màn hình"},
        {"action", "Thao tác"},           {"endpoint", "Endpoint"},      {"method", "Method"},
        {"status_code", "Mã trạng thái"}, {"duration_ms", "Thời gian (ms)"}, {"request_id", "Request ID"},
        {"correlation_id", "Correlation ID"}, {"order_id", "Mã đơn"},    {"table_id", "Mã bàn"},
        {"payment_id", "Mã thanh toán"},  {"exception_type", "Loại exception"}, {"resolved_by", "Người xử lý"},
        {"resolved_at", "Xử lý lúc"},
    };
    // Matched against the label, not the field name, so rewording one of these in the table above
    // means changing it here as well.
    static const QSet<QString> untranslated = {QStringLiteral("Endpoint"), QStringLiteral("Method"),
                                               QStringLiteral("Request ID"), QStringLiteral("Correlation ID")};
    QList<Line> lines;
    for (const auto &[key, label] : fields) {
        const QString value = textOf(at(row, key));
        if (value.isEmpty())
            continue;
        const QString name = QString::fromUtf8(label);
        lines.append({untranslated.contains(name) ? name : t(name), value});
    }
    return lines;
}

// Text that does not parse comes back unchanged, so a broken or plain value can still be read.
QString prettyJson(const QString &text)
{
    const Json parsed = Json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded())
        return text;
    return qstr(parsed.dump(2, ' ', false, Json::error_handler_t::replace));
}

// Joins who, which device and which branch, leaving out the empty ones: "thungan.lan · POS Quầy 1
// · Sala".
QString contextLine(const Json &row)
{
    QStringList parts;
    for (const char *key : {"username", "device_name"}) {
        const QString v = textOf(at(row, key));
        if (!v.isEmpty())
            parts << v;
    }
    QString branch = textOf(at(row, "branch_name"));
    // The branch's id is used only when its name is missing, so the two do not appear together.
    if (branch.isEmpty())
        branch = textOf(at(row, "branch_id"));
    if (!branch.isEmpty())
        parts << branch;
    return parts.join(QStringLiteral(" · "));
}

} // namespace ActivityLogRules
