/*
 * Converts between the promotion form, the body sent to the server and the record the server
 * returns, and supplies the choices, labels and checks used on the way. validate() has to pass
 * before body() builds something to send, because body() writes 0 for a number it cannot read
 * instead of refusing it. formFromVoucher() followed by body() gives a stored record in one normal
 * shape, which is what lets two copies of a program be compared place by place. Nothing is
 * remembered between calls apart from two constant patterns.
 */
#include "promotion_rules.h"

#include "l10n.h"
#include "models/retail_models.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace PromotionRules {

// Built on each call, so the labels pass through t() when they are asked for. The keys are the
// values the form stores and body() sends; other functions compare against them literally, so a
// changed key has to change there too.
QList<std::pair<QString, QString>> typeLabels()
{
    return {{QStringLiteral("pct"), t(QStringLiteral("Giảm theo %"))},
            {QStringLiteral("amount"), t(QStringLiteral("Giảm số tiền"))},
            {QStringLiteral("buy_x_get_1"), t(QStringLiteral("Mua X tặng 1"))},
            {QStringLiteral("fixed"), t(QStringLiteral("Giá combo cố định (N món = X đ)"))}};
}

QList<std::pair<QString, QString>> scopeLabels()
{
    return {{QStringLiteral("order"), t(QStringLiteral("Hóa đơn / toàn bill"))},
            {QStringLiteral("sku"), t(QStringLiteral("Hàng hóa / SKU cụ thể"))},
            {QStringLiteral("all_sku"), t(QStringLiteral("Hàng hóa / mọi SKU"))},
            {QStringLiteral("combo"), t(QStringLiteral("Combo (mua N món bất kỳ trong tập)"))}};
}

namespace {

// A key missing from the table comes back as its own label, so a program of an unlisted kind still
// shows some text.
QString labelIn(const QList<std::pair<QString, QString>> &table, const QString &key)
{
    for (const auto &[k, label] : table)
        if (k == key)
            return label;
    return key;
}

bool hasKey(const QList<std::pair<QString, QString>> &table, const QString &key)
{
    return std::any_of(table.begin(), table.end(), [&](const auto &e) { return e.first == key; });
}

// Sorts a copy, so the same numbers give equal arrays whatever order they were picked in: {5, 1}
// and {1, 5} both become [1, 5]. Bodies are compared when a save is merged, and order alone must
// not look like a change.
Json intList(const QList<int> &set)
{
    QList<int> sorted = set;
    std::sort(sorted.begin(), sorted.end());
    Json out = Json::array();
    for (int n : sorted)
        out.push_back(n);
    return out;
}

Json textList(const QStringList &list)
{
    Json out = Json::array();
    for (const QString &s : list)
        out.push_back(sstr(s));
    return out;
}

// Narrows the numbers to int and sorts them, since Form promises ascending sets. Repeated numbers
// are kept.
QList<int> readInts(const Json &value)
{
    QList<int> out;
    for (qint64 n : retailIntList(value))
        out << int(n);
    std::sort(out.begin(), out.end());
    return out;
}

// The way back from textList(csv(...)): ["a", " b ", ""] becomes "a, b", which csv() splits into
// the same pieces again. Anything but an array gives empty text.
QString joinList(const Json &value)
{
    if (!value.is_array())
        return {};
    QStringList parts;
    for (const Json &e : value) {
        const QString s = jsonText(e).trimmed();
        if (!s.isEmpty())
            parts << s;
    }
    return parts.join(QStringLiteral(", "));
}

// A missing, null or differently typed member becomes an empty object, so callers can look up keys
// in the result without testing it first.
Json objectAt(const Json &object, const char *key)
{
    const Json *v = object.is_object() ? findPresent(object, key) : nullptr;
    return v && v->is_object() ? *v : Json::object();
}

} // namespace

QString typeLabel(const QString &type) { return labelIn(typeLabels(), type); }
QString scopeLabel(const QString &scope) { return labelIn(scopeLabels(), scope); }

// The first type listed for a scope is also the one changeScope() falls back to, so keep the two
// in step. "fixed" is offered for combos alone, and "buy_x_get_1" for everything except combos and
// whole orders.
QStringList typeOptions(const QString &scope)
{
    if (scope == u"combo")
        return {QStringLiteral("fixed"), QStringLiteral("amount"), QStringLiteral("pct")};
    if (scope == u"order")
        return {QStringLiteral("pct"), QStringLiteral("amount")};
    return {QStringLiteral("pct"), QStringLiteral("amount"), QStringLiteral("buy_x_get_1")};
}

// The same number is a price, an amount, a percentage or a count depending on scope and type.
// Within a combo, a type other than "fixed" and "amount" is labelled as a percentage.
QString valueLabel(const QString &scope, const QString &type)
{
    if (scope == u"combo") {
        if (type == u"fixed")
            return t(QStringLiteral("Giá combo (đ)"));
        if (type == u"amount")
            return t(QStringLiteral("Giảm (đ)"));
        return t(QStringLiteral("Giảm (%)"));
    }
    if (type == u"buy_x_get_1")
        return QStringLiteral("Mua X");
    if (type == u"pct")
        return t(QStringLiteral("Giảm (%)"));
    return t(QStringLiteral("Giá trị"));
}

// The scope is settled first because the allowed types depend on it. Going from "sku" with
// "buy_x_get_1" to "order" turns the type into "pct", and going to "combo" turns it into "fixed";
// "pct" and "amount" survive every change. The value and the combo fields are left as typed.
void changeScope(Form &form, const QString &scope)
{
    form.scope = scope.isEmpty() ? QStringLiteral("order") : scope;
    if (form.scope != u"sku") {
        form.skuId.clear();
        form.lotNo.clear();
    }
    // The type must be one the scope offers: what the counter cannot apply is never saved.
    const QStringList allowed = typeOptions(form.scope);
    if (!allowed.contains(form.type))
        form.type = form.scope == u"combo" ? QStringLiteral("fixed") : QStringLiteral("pct");
}

std::optional<qint64> wholeNumber(const QString &text)
{
    // Twelve digits at most keeps the result at or below 999,999,999,999, far inside qint64, so
    // the conversion cannot overflow. Signs, separators and inner spaces fail the match.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,12}$"));
    const QString s = text.trimmed();
    if (!digits.match(s).hasMatch())
        return std::nullopt;
    return s.toLongLong();
}

QStringList csv(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(u',')) {
        const QString s = piece.trimmed();
        if (!s.isEmpty())
            out << s;
    }
    return out;
}

std::optional<QDateTime> formDate(const QString &text, bool asEnd)
{
    // Either the date alone or a date with hours and minutes, separated by a space or a T. Seconds
    // may follow and are matched, but they are not carried into the result.
    static const QRegularExpression shape(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = shape.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the digits' places, so a day like 2024-02-30 gets this far and is
    // refused by isValid().
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    // With a bare date the side decides the time. The same day given as start and end therefore
    // runs from 00:00 to 23:59 and passes the order check in validate().
    QTime time = asEnd ? QTime(23, 59) : QTime(0, 0);
    if (m.hasCaptured(4)) {
        const int h = m.captured(4).toInt();
        const int min = m.captured(5).toInt();
        if (h > 23 || min > 59)
            return std::nullopt;
        time = QTime(h, min);
    }
    // The clock digits are kept exactly as typed, with no zone conversion. With both ends in UTC,
    // a daylight saving change cannot disturb their comparison.
    return QDateTime(date, time, Qt::UTC);
}

// Stops at the first failure, so the order of the checks is the order in which the person meets
// the messages. The value is parsed before the type checks because they dereference it.
QString validate(const Form &form)
{
    if (form.name.trimmed().isEmpty())
        return t(QStringLiteral("Nhập tên chương trình khuyến mại"));
    const auto value = wholeNumber(form.value);
    if (!value)
        return t(QStringLiteral("Giá trị khuyến mại phải là số nguyên, không có dấu chấm hay phẩy"));
    // 100 is accepted and 101 is not; 0 passes as well. Other types have no upper limit beyond the
    // twelve digits of wholeNumber().
    if (form.type == u"pct" && *value > 100)
        return t(QStringLiteral("Phần trăm giảm không được quá 100"));
    if (form.type == u"buy_x_get_1" && *value < 1)
        return t(QStringLiteral("\"Mua X\" phải từ 1"));
    if (!wholeNumber(form.minTotal))
        return t(QStringLiteral("Bill tối thiểu phải là số nguyên, không có dấu chấm hay phẩy"));
    if (form.scope == u"sku" && form.skuId.trimmed().isEmpty())
        return t(QStringLiteral("Chọn SKU áp dụng"));
    if (form.scope == u"combo") {
        // Either list is enough on its own. Going through csv() means that a text of only commas
        // and spaces counts as empty.
        if (csv(form.comboSkus).isEmpty() && csv(form.comboGroups).isEmpty())
            return t(QStringLiteral("Combo cần chọn ít nhất 1 SKU hoặc 1 nhóm hàng"));
        const auto qty = wholeNumber(form.comboQty);
        if (!qty || *qty < 1)
            return t(QStringLiteral("Số lượng cần mua (N) phải là số nguyên từ 1"));
    }
    // Dates and hours only in the forms the fields show, so that what is saved is what runs.
    const QString startText = form.startsAt.trimmed();
    const QString endText = form.endsAt.trimmed();
    const auto start = formDate(startText, false);
    const auto end = formDate(endText, true);
    // formDate() gives nothing both for an empty field and for an unreadable one, so the text
    // itself is tested to tell them apart: empty is allowed, unreadable is an error.
    if (!startText.isEmpty() && !start)
        return t(QStringLiteral("Từ ngày phải có dạng YYYY-MM-DD hoặc YYYY-MM-DD HH:mm"));
    if (!endText.isEmpty() && !end)
        return t(QStringLiteral("Đến ngày phải có dạng YYYY-MM-DD hoặc YYYY-MM-DD HH:mm"));
    // Compared only when both ends are given. Equal moments are refused too, so a program must
    // last some time.
    if (start && end && *end <= *start)
        return t(QStringLiteral("Đến ngày phải sau Từ ngày"));
    // Each hour is checked on its own and the two are not compared, so a window from 22:00 to
    // 02:00 is not refused for its order.
    if (!form.timeStart.trimmed().isEmpty() && !RetailVoucher::minutes(form.timeStart))
        return t(QStringLiteral("Giờ bắt đầu phải có dạng HH:mm (VD: 18:00)"));
    if (!form.timeEnd.trimmed().isEmpty() && !RetailVoucher::minutes(form.timeEnd))
        return t(QStringLiteral("Giờ kết thúc phải có dạng HH:mm (VD: 22:00)"));
    return {};
}

// Serves two purposes: the request of a save, and the normal shape of a stored record when copies
// are compared. A field added here must also be read in formFromVoucher(); otherwise saving an
// edit sends the form's default in place of the stored value.
Json body(const Form &form, const QString &pin)
{
    const bool sku = form.scope == u"sku";
    Json b = Json::object();
    b["name"] = sstr(form.name.trimmed());
    b["code"] = sstr(form.code.trimmed());
    b["scope"] = sstr(form.scope);
    // For other scopes the SKU and the lot are sent as null rather than left out, so the keys are
    // present in every body.
    b["sku_id"] = sku ? Json(sstr(form.skuId)) : Json();
    b["lot_no"] = sku ? Json(sstr(form.lotNo)) : Json();
    b["type"] = sstr(form.type);
    b["value"] = wholeNumber(form.value).value_or(0);
    b["min_total"] = wholeNumber(form.minTotal).value_or(0);
    b["active"] = form.active;
    b["starts_at"] = sstr(form.startsAt.trimmed());
    b["ends_at"] = sstr(form.endsAt.trimmed());
    b["note"] = sstr(form.note.trimmed());
    Json schedule = Json::object();
    schedule["months"] = intList(form.months);
    schedule["monthDays"] = intList(form.monthDays);
    schedule["weekdays"] = intList(form.weekdays);
    schedule["timeStart"] = sstr(form.timeStart.trimmed());
    schedule["timeEnd"] = sstr(form.timeEnd.trimmed());
    schedule["birthdayMode"] = sstr(form.birthdayMode);
    schedule["usageLimit"] = sstr(form.usageLimit);
    b["schedule"] = std::move(schedule);
    Json config = Json::object();
    config["branches"] = textList(csv(form.branches));
    config["customerGroups"] = textList(csv(form.customerGroups));
    config["staffIds"] = textList(csv(form.staffIds));
    // changeScope() leaves the combo fields filled, so they are written only for a combo. Text
    // left over from an earlier choice of scope does not reach the server, yet it is still there
    // when the person switches back.
    if (form.scope == u"combo") {
        config["skus"] = textList(csv(form.comboSkus));
        config["groups"] = textList(csv(form.comboGroups));
        config["qty"] = wholeNumber(form.comboQty).value_or(0);
    }
    b["scope_config"] = std::move(config);
    b["is_internal_use"] = form.internalUse;
    if (form.internalUse)
        b["program_type"] = sstr(form.programType);
    if (!form.complianceNote.trimmed().isEmpty())
        b["compliance_note"] = sstr(form.complianceNote.trimmed());
    if (!form.approvalReference.trimmed().isEmpty())
        b["approval_reference"] = sstr(form.approvalReference.trimmed());
    // Sent back just as it was read, so the server can tell whether the program has changed since.
    // A new form has none and the key is left out.
    if (!form.version.is_null())
        b["version"] = form.version;
    b["security_pin"] = sstr(pin);
    return b;
}

// Fields that RetailVoucher carries come from v; the number sets, the id lists, the combo and the
// internal-use details are read from the raw record. Input that is not an object is read as an
// empty one.
Form formFromVoucher(const Json &raw)
{
    const RetailVoucher v = RetailVoucher::fromJson(raw.is_object() ? raw : Json::object());
    const Json schedule = objectAt(raw, "schedule");
    const Json config = objectAt(raw, "scope_config");
    Form f;
    f.name = v.name;
    f.code = v.code;
    f.startsAt = v.startsAt;
    f.endsAt = v.endsAt;
    f.timeStart = v.timeStart;
    f.timeEnd = v.timeEnd;
    f.note = v.note;
    // The form takes whole numbers only, so a stored 12.5 is shown as 13 and 12.4 as 12.
    // Comparisons in a save use the rounded number on both sides, so opening a program does not
    // count as changing it.
    f.value = QString::number(std::llround(v.value.toDouble()));
    f.minTotal = QString::number(std::llround(v.minTotal.toDouble()));
    // An unlisted scope or type has no entry among the form's choices, so it is replaced by Form's
    // own default.
    f.scope = hasKey(scopeLabels(), v.scope) ? v.scope : QStringLiteral("order");
    f.type = hasKey(typeLabels(), v.type) ? v.type : QStringLiteral("pct");
    if (f.scope == u"order" && f.type == u"buy_x_get_1")
        f.type = QStringLiteral("pct");
    f.skuId = v.skuId;
    f.lotNo = v.lotNo;
    f.active = v.active;
    f.birthdayMode = v.birthdayMode;
    f.usageLimit = v.usageLimit;
    f.months = readInts(at(schedule, "months"));
    // Two spellings of the key are accepted when reading; body() writes the camel case one.
    f.monthDays = readInts(firstPresent(schedule, {"monthDays", "month_days"}));
    f.weekdays = readInts(at(schedule, "weekdays"));
    f.branches = joinList(at(config, "branches"));
    f.customerGroups = joinList(firstPresent(config, {"customerGroups", "customer_groups"}));
    f.staffIds = joinList(firstPresent(config, {"staffIds", "staff_ids"}));
    f.comboSkus = joinList(at(config, "skus"));
    f.comboGroups = joinList(at(config, "groups"));
    const QString qty = textOf(config, "qty").trimmed();
    f.comboQty = qty.isEmpty() ? QStringLiteral("2") : qty;
    // Counts as set for a JSON true or the number 1. A text such as "1" or "true" leaves it off.
    const Json &internal = at(raw, "is_internal_use");
    f.internalUse = (internal.is_boolean() && internal.get<bool>()) || (internal.is_number() && internal.get<double>() == 1);
    f.programType = textOf(raw, "program_type", QStringLiteral("PRODUCTION_USE"));
    f.complianceNote = textOf(raw, "compliance_note");
    f.approvalReference = textOf(raw, "approval_reference");
    f.version = at(raw, "version");
    return f;
}

// A number is used as it is, and a text is used when parseNumberText() can read it. Null and
// unreadable text both mean that no advisory is shown.
std::optional<double> advisoryThreshold(const Json &promotions)
{
    const Json &v = firstPresent(promotions, {"advisoryThresholdPct", "advisory_threshold_pct"});
    if (v.is_number())
        return v.get<double>();
    if (v.is_null())
        return std::nullopt;
    if (const auto n = parseNumberText(jsonText(v)))
        return n->toDouble();
    return std::nullopt;
}

// Strictly above the threshold: with 50, a value of 50 gives no text and 51 does. Only percentages
// are judged, and validate() never consults this, so the advisory cannot stop a save.
QString advisoryText(const Form &form, std::optional<double> threshold)
{
    const auto value = wholeNumber(form.value);
    if (form.type != u"pct" || !threshold || !value || double(*value) <= *threshold)
        return {};
    // clang-format off
    return t(QStringLiteral("Chương trình này có mức ưu đãi cao (%1% > ngưỡng %2%). Vui lòng kiểm tra quy định khuyến mại hiện hành và hồ sơ chương trình trước khi áp dụng. Đây chỉ là nhắc nhở — không chặn lưu."))
    // clang-format on
        .arg(*value)
        .arg(std::llround(*threshold));
}

// Weekdays count from 1 for Monday, while the Vietnamese names start at 2: 1 becomes "T2", 6
// becomes "T7" and 7 is Sunday, "CN". Months use their own number, so "T5" is May in one set and
// Friday's eve, Thursday, in the other.
QString setItemLabel(const QString &kind, int n)
{
    if (kind == u"months")
        return QStringLiteral("T%1").arg(n);
    if (kind == u"weekdays")
        return n == 7 ? QStringLiteral("CN") : QStringLiteral("T%1").arg(n + 1);
    return QString::number(n);
}

// Sorted by number and not by label, so {7, 1} reads "T2, CN" with Sunday last, and month 10 comes
// after month 2.
QString setSummary(const QString &kind, const QList<int> &set)
{
    if (set.isEmpty())
        return t(QStringLiteral("Tất cả"));
    QList<int> sorted = set;
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (int n : sorted)
        parts << setItemLabel(kind, n);
    return parts.join(QStringLiteral(", "));
}

// The first key with non-blank text wins, so the order of labelKeys is the order of preference.
// The id is the last resort, also when there is no option at all.
QString optionLabel(const QVariantMap *option, const QStringList &labelKeys, const QString &id)
{
    if (!option)
        return id;
    for (const QString &key : labelKeys) {
        const QString s = option->value(key).toString().trimmed();
        if (!s.isEmpty())
            return s;
    }
    return id;
}

// Price and stock are shown when their keys exist, even at zero; a blank barcode or unit is
// skipped. Stock with a unit reads like "Tồn: 12 kg".
QString optionSubtitle(const QVariantMap &option)
{
    QStringList parts;
    const QString barcode = option.value(QStringLiteral("barcode")).toString().trimmed();
    if (!barcode.isEmpty())
        parts << barcode;
    if (option.contains(QStringLiteral("price")))
        parts << Fmt::money(option.value(QStringLiteral("price")));
    if (option.contains(QStringLiteral("stock"))) {
        QString s = t(QStringLiteral("Tồn")) + QStringLiteral(": ") + Fmt::int0(option.value(QStringLiteral("stock")).toDouble());
        const QString unit = option.value(QStringLiteral("unit")).toString().trimmed();
        if (!unit.isEmpty())
            s += u' ' + unit;
        parts << s;
    }
    return parts.join(QStringLiteral(" · "));
}

// Joins with a single slash whether or not the server ends in one or the path starts with one. An
// empty picture stays empty, so it does not turn into the address of the server itself.
QString imageUrl(const QString &server, const QString &image)
{
    if (image.isEmpty())
        return {};
    if (image.startsWith(QLatin1String("http")) || image.startsWith(QLatin1String("data:")))
        return image;
    QString base = server;
    if (base.endsWith(u'/'))
        base.chop(1);
    return base + (image.startsWith(u'/') ? QString() : QStringLiteral("/")) + image;
}

// Works on its own copy. Text order puts "10" before "2"; what matters is that the same selection
// gives the same text, which setIdSet() relies on to notice that nothing changed.
QString joinIds(QStringList ids)
{
    ids.removeDuplicates();
    std::sort(ids.begin(), ids.end());
    return ids.join(QStringLiteral(", "));
}

} // namespace PromotionRules
