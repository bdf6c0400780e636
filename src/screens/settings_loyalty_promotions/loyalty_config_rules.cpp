/*
 * Turns the stored loyalty settings into an editable form and the form back into the document to
 * save. One table, fields(), drives both directions: read() takes each path's value or its default
 * into the form, and build() parses the typed texts and collects an error line for each number it
 * refuses. The row lists (tiers, product bonuses, actions) have column tables of their own, used
 * in the same way by build(), rowView() and placesInWords(). Typed cell texts are kept beside the
 * stored rows rather than in them, so a row's other keys survive an edit. Labels are kept as
 * source text and translated when shown, and the functions here hold no state beyond constant
 * tables.
 */
#include "loyalty_config_rules.h"

#include "l10n.h"
#include "services/save_guard.h"
#include "utils/kv_numbers.h"

#include <QRegularExpression>

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <set>

namespace LoyaltyConfig {

namespace {

// One editable cell of a list row. A key of the row that has no Column, such as its id, is not
// shown by rowView() and goes through build() unchanged.
struct Column {
    QString key;
    Kind kind;
    double fallback; // a switch shown for a row without the key (0/1), or an unreadable number
    // Empty for the switches; placesInWords() then says "Bật/tắt" instead.
    QString label;
};

// The static lists are built once and live as long as the program, so column() can hand out
// pointers into them. Their order is also the order in which build() reports bad cells.
const QList<Column> &columns(List list)
{
    static const QList<Column> tiers{
        {QStringLiteral("name"), Kind::Text, 0, QStringLiteral("Tên hạng")},
        {QStringLiteral("fromPoints"), Kind::Whole, 0, QStringLiteral("Từ điểm")},
        {QStringLiteral("earnMultiplier"), Kind::Real, 1.0, QStringLiteral("Nhân điểm")},
        {QStringLiteral("discountPct"), Kind::Real, 0.0, QStringLiteral("% ưu đãi")},
    };
    static const QList<Column> products{
        {QStringLiteral("enabled"), Kind::Switch, 1, QString()},
        {QStringLiteral("match"), Kind::Text, 0, QStringLiteral("Match")},
        {QStringLiteral("value"), Kind::Text, 0, QStringLiteral("Giá trị")},
        {QStringLiteral("multiplier"), Kind::Real, 1.0, QStringLiteral("Nhân")},
        {QStringLiteral("extraPoints"), Kind::Whole, 0, QStringLiteral("Điểm cộng")},
    };
    // Here a missing "enabled" reads as off, while for products it reads as on.
    static const QList<Column> actions{
        {QStringLiteral("enabled"), Kind::Switch, 0, QString()},
        {QStringLiteral("key"), Kind::Text, 0, QStringLiteral("Mã")},
        {QStringLiteral("label"), Kind::Text, 0, QStringLiteral("Tên hành vi")},
        {QStringLiteral("points"), Kind::Whole, 0, QStringLiteral("Điểm")},
    };
    switch (list) {
    case List::Tiers:
        return tiers;
    case List::Products:
        return products;
    case List::Actions:
        break;
    }
    return actions;
}

// Null when the list has no such column; callers test for that before using it.
const Column *column(List list, const QString &key)
{
    for (const Column &c : columns(list))
        if (c.key == key)
            return &c;
    return nullptr;
}

// Splitting gives at least one step even for an empty path, which is why valueAt() can take last()
// unchecked. A key that itself contains a dot cannot be addressed this way.
QStringList pathOf(const QString &path) { return path.split(u'.'); }

// The value at a dotted path, every step above it read as an object; null when missing.
Json valueAt(const Json &config, const QString &path)
{
    const QStringList steps = pathOf(path);
    Json cur = objectOf(config);
    // objectOf() returns a copy, so the child is complete before it replaces the parent it came
    // from. A step that is missing or not an object becomes an empty object, and the lookup ends
    // in null instead of failing.
    for (qsizetype i = 0; i + 1 < steps.size(); ++i)
        cur = objectOf(at(cur, steps[i].toUtf8().constData()));
    return at(cur, steps.last().toUtf8().constData());
}

// Creates the objects on the way that do not exist yet. For that, no path in fields() may be the
// beginning of another: with both "earn" and "earn.amount.spend" in the table, one would write
// over or into the other's value.
void setAt(Json &config, const QString &path, Json value)
{
    Json *cur = &config;
    for (const QString &step : pathOf(path))
        cur = &(*cur)[step.toStdString()];
    *cur = std::move(value);
}

// Stored without ids; rowsOf() gives these rows "tier_1", "tier_2" and "tier_3". The default
// actions get their keys as ids in the same way, such as "signup".
Json defaultTiers()
{
    return Json::array({
        Json{{"name", "Silver"}, {"fromPoints", 0}, {"earnMultiplier", 1.0}, {"discountPct", 0.0}},
        Json{{"name", "Gold"}, {"fromPoints", 200}, {"earnMultiplier", 1.1}, {"discountPct", 3.0}},
        Json{{"name", "Platinum"}, {"fromPoints", 600}, {"earnMultiplier", 1.25}, {"discountPct", 5.0}},
    });
}

// Their labels are stored in the language shown when they are made.
Json defaultActions()
{
    const auto action = [](const char *key, const QString &label, int points, bool enabled) {
        return Json{{"key", key}, {"label", t(label).toStdString()}, {"points", points}, {"enabled", enabled}};
    };
    return Json::array({
        action("signup", QStringLiteral("Đăng ký số điện thoại"), 10, true),
        action("referral", QStringLiteral("Giới thiệu bạn bè"), 30, false),
        action("review", QStringLiteral("Đánh giá trải nghiệm"), 5, false),
    });
}

// Rows stored without an id get one that every device reading the same list gives them alike (a
// product's or action's key, else the list's name and place), so two managers' saves still merge row
// by row; the save stores it and from then on it stays.
Json withRowIds(Json list, List which)
{
    // The stored ids are all gathered before any is made, so that a made id cannot repeat one that
    // stands further down. With a first product of key "a" and no id, and a second with id "a",
    // the first becomes "a_1".
    std::set<std::string> taken;
    for (const Json &row : list)
        if (const auto id = row.find("id"); id != row.end() && id->is_string() && !kvs(*id).trimmed().isEmpty())
            taken.insert(id->get<std::string>());
    const std::string prefix = which == List::Tiers ? "tier" : which == List::Products ? "product" : "action";
    for (size_t i = 0; i < list.size(); ++i) {
        Json &row = list[i];
        // An id that is blank or not a string counts as missing and is replaced.
        if (const auto id = row.find("id"); id != row.end() && id->is_string() && !kvs(*id).trimmed().isEmpty())
            continue;
        const Json &key = at(row, "key");
        std::string id = which != List::Tiers && key.is_string() && !kvs(key).trimmed().isEmpty()
                             ? key.get<std::string>()
                             : prefix + "_" + std::to_string(i + 1);
        // The suffix is the row's place, not a random part, so the result depends on the list
        // alone. It is added again while the id is still taken: "a", "a_1", "a_1_1".
        while (taken.count(id))
            id += "_" + std::to_string(i + 1);
        taken.insert(id);
        row["id"] = id;
    }
    return list;
}

// Appends one empty set of typed texts for each row: build() pairs the two lists by index, so a
// row added, moved or removed must change both.
Rows rowsOf(const Json &list, List which)
{
    Rows out;
    for (const Json &row : withRowIds(list, which)) {
        out.rows.append(row);
        out.typed.append(QHash<QString, QString>());
    }
    return out;
}

// A typed number: blank is the field's default; unreadable, or a fraction in a whole field, is
// refused with a line naming the field.
std::optional<Json> typedNumber(const QString &text, Kind kind, double fallback, const QString &label,
                                QStringList &errors)
{
    // The default keeps the kind's JSON type: a blank "earn.amount.spend" becomes the integer
    // 10000, a blank "redeem.maxPercent" the real 50.0.
    if (text.trimmed().isEmpty())
        return kind == Kind::Whole ? Json(std::int64_t(fallback)) : Json(fallback);
    const std::optional<JsonNumber> n = kvParseNum(text);
    // The limit of 1e15 lies well inside the range where a double still holds each whole number
    // exactly, so the rounding at the end neither overflows nor shifts the value.
    if (!n || !std::isfinite(n->toDouble()) || std::abs(n->toDouble()) > 1e15) {
        errors << t(QStringLiteral("\"%1\": không đọc được số \"%2\"")).arg(label, text.trimmed());
        return std::nullopt;
    }
    if (kind == Kind::Real)
        return Json(n->toDouble());
    // A number read as a real but without a fraction, such as 3.0, is accepted as 3; 2.5 is
    // refused.
    if (!n->isWhole() && n->toDouble() != std::floor(n->toDouble())) {
        errors << t(QStringLiteral("\"%1\" cần một số nguyên: \"%2\"")).arg(label, text.trimmed());
        return std::nullopt;
    }
    return Json(std::int64_t(std::llround(n->toDouble())));
}

// A stored value that is not a number is shown as its own text rather than as a default, so the
// person sees what is there.
QString numberText(const Json &v, Kind kind)
{
    if (const auto n = JsonNumber::fromJson(v))
        return kind == Kind::Real ? realText(n->toDouble()) : kvNumText(*n);
    return kvs(v);
}

} // namespace

Json objectOf(const Json &v) { return v.is_object() ? v : Json::object(); }

// The fallback stands only for null, which is also what a missing key gives. Anything else is
// judged by its value: 1, 1.0, "1" and "true" are on, while 2, "TRUE" or an object are off even
// where the fallback is on.
bool flagOf(const Json &v, bool fallback)
{
    if (v.is_null())
        return fallback;
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.is_number_integer() ? v.get<std::int64_t>() == 1 : v.get<double>() == 1.0;
    return v.is_string() && (v.get<std::string>() == "1" || v.get<std::string>() == "true");
}

qint64 wholeOf(const Json &v, qint64 fallback)
{
    if (const auto n = JsonNumber::fromJson(v)) {
        if (n->isWhole())
            return n->toInt();
        const double d = std::round(n->toDouble()); // halves away from zero
        // A 64-bit integer ends near 9.22e18, and casting a double beyond that is undefined, so
        // larger or non-finite values give the fallback.
        return std::isfinite(d) && std::abs(d) < 9e18 ? qint64(d) : fallback;
    }
    // A value that is not a JSON number is read from its text, so numbers stored as strings load
    // too.
    return parseWholeText(kvs(v)).value_or(fallback);
}

double realOf(const Json &v, double fallback)
{
    if (const auto n = JsonNumber::fromJson(v))
        return n->toDouble();
    if (const auto n = parseNumberText(kvs(v)))
        return n->toDouble();
    return fallback;
}

// Marks a real as one on the screen: "2" becomes "2.0", and a text that already has a point stays.
QString realText(double v)
{
    QString text = kvNumText(v);
    if (!text.isEmpty() && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

// The default serves twice: read() shows it for a missing or unreadable value, and build() stores
// it for a blank number. For the choices and row lists the 0 is not used; read() has their
// defaults. A new field needs an entry here to be loaded and saved at all.
const QList<Field> &fields()
{
    static const QList<Field> table{
        {QStringLiteral("enabled"), Kind::Switch, 0, QString()},
        {QStringLiteral("phoneRequired"), Kind::Switch, 1, QString()},
        {QStringLiteral("earn.amount.enabled"), Kind::Switch, 1, QString()},
        {QStringLiteral("earn.amount.spend"), Kind::Whole, 10000, QStringLiteral("Chi tiêu")},
        {QStringLiteral("earn.amount.points"), Kind::Whole, 1, QStringLiteral("Điểm")},
        {QStringLiteral("earn.amount.rounding"), Kind::Rounding, 0, QString()},
        {QStringLiteral("earn.amount.minSpend"), Kind::Whole, 0, QStringLiteral("Tối thiểu")},
        {QStringLiteral("earn.order.enabled"), Kind::Switch, 0, QString()},
        {QStringLiteral("earn.order.points"), Kind::Whole, 1, QStringLiteral("Điểm / hóa đơn")},
        {QStringLiteral("earn.order.minSpend"), Kind::Whole, 0, QStringLiteral("Hóa đơn tối thiểu")},
        {QStringLiteral("earn.birthday.enabled"), Kind::Switch, 0, QString()},
        {QStringLiteral("earn.birthday.multiplier"), Kind::Real, 2.0, QStringLiteral("Hệ số nhân")},
        {QStringLiteral("earn.productBonus"), Kind::Rows, 0, QString()},
        {QStringLiteral("redeem.enabled"), Kind::Switch, 0, QString()},
        {QStringLiteral("redeem.pointValue"), Kind::Whole, 1000, QStringLiteral("1 điểm = VND")},
        {QStringLiteral("redeem.minPoints"), Kind::Whole, 10, QStringLiteral("Điểm tối thiểu")},
        {QStringLiteral("redeem.maxPercent"), Kind::Real, 50.0, QStringLiteral("Tối đa % bill")},
        {QStringLiteral("cashback.enabled"), Kind::Switch, 0, QString()},
        {QStringLiteral("cashback.percent"), Kind::Real, 0.0, QStringLiteral("% cashback")},
        {QStringLiteral("cashback.as"), Kind::CashbackAs, 0, QString()},
        {QStringLiteral("cashback.minSpend"), Kind::Whole, 0, QStringLiteral("Chi tiêu tối thiểu")},
        {QStringLiteral("tiers"), Kind::Rows, 0, QString()},
        {QStringLiteral("actions"), Kind::Rows, 0, QString()},
    };
    return table;
}

// These are the lists' short names, not their paths: "products" is stored under
// "earn.productBonus".
std::optional<List> listNamed(const QString &name)
{
    if (name == u"tiers")
        return List::Tiers;
    if (name == u"products")
        return List::Products;
    if (name == u"actions")
        return List::Actions;
    return std::nullopt;
}

Rows &Form::rows(List list) { return list == List::Tiers ? tiers : list == List::Products ? products : actions; }
// Shares the choice made by the other overload; the cast is only there to call it, and the result
// is const again.
const Rows &Form::rows(List list) const { return const_cast<Form *>(this)->rows(list); }

// An empty or non-object config gives a full form of defaults. Switches are held as bool, numbers
// and choices as text, and build() expects them in that shape.
Form read(const Json &config)
{
    Form form;
    for (const Field &f : fields()) {
        const Json v = valueAt(config, f.path);
        switch (f.kind) {
        case Kind::Switch:
            form.values.insert(f.path, flagOf(v, f.fallback != 0));
            break;
        case Kind::Whole:
            form.values.insert(f.path, QString::number(wholeOf(v, qint64(f.fallback))));
            break;
        case Kind::Real:
            form.values.insert(f.path, realText(realOf(v, f.fallback)));
            break;
        // Any value other than the three known modes reads as "floor", so the next save stores
        // "floor" in its place.
        case Kind::Rounding: {
            const QString s = v.is_string() ? kvs(v) : QString();
            const bool known = s == u"floor" || s == u"round" || s == u"ceil";
            form.values.insert(f.path, known ? s : QStringLiteral("floor"));
            break;
        }
        case Kind::CashbackAs:
            form.values.insert(f.path, kvs(v) == u"voucher" ? QStringLiteral("voucher") : QStringLiteral("points"));
            break;
        // No entry of fields() has this kind; it belongs to the columns of rows.
        case Kind::Text:
            break;
        case Kind::Rows:
            // The defaults stand for a list never stored; a list stored empty stays empty, so that a
            // programme saved without actions does not come back with sign-up points on.
            if (f.path == u"earn.productBonus")
                form.products = rowsOf(kvMapList(v), List::Products);
            else if (f.path == u"tiers")
                form.tiers = rowsOf(v.is_array() ? kvMapList(v) : defaultTiers(), List::Tiers);
            else
                form.actions = rowsOf(v.is_array() ? kvMapList(v) : defaultActions(), List::Actions);
            break;
        }
    }
    return form;
}

// Does not stop at the first bad number, so one press reports them all; the caller must look at
// errors before using config. The config starts empty and gets exactly the paths in fields().
Built build(const Form &form)
{
    Built out;
    out.config = Json::object();
    const auto rowsBuilt = [&](List list) {
        const Rows &rows = form.rows(list);
        Json built = Json::array();
        for (qsizetype i = 0; i < rows.rows.size(); ++i) {
            // Starts from the stored row, id included, and only replaces the cells below that were
            // typed in.
            Json row = rows.rows[i];
            // value() gives an empty hash when there is no entry for the row, so that row goes out
            // as stored.
            const QHash<QString, QString> &typed = rows.typed.value(i);
            // In column order, so that a message names the fields as the row shows them.
            for (const Column &c : columns(list)) {
                const auto it = typed.constFind(c.key);
                // An untouched cell is not parsed: a stored value that cannot be read as a number
                // stays as it is and raises no error.
                if (it == typed.constEnd())
                    continue;
                // Rows are counted from 1 for the reader: the cell at index 2 is reported with
                // "(dòng 3)".
                const QString label = t(QStringLiteral("%1 (dòng %2)")).arg(t(c.label), QString::number(i + 1));
                if (auto n = typedNumber(*it, c.kind, c.fallback, label, out.errors))
                    row[c.key.toStdString()] = std::move(*n);
            }
            built.push_back(std::move(row));
        }
        return built;
    };
    for (const Field &f : fields()) {
        const QVariant v = form.values.value(f.path);
        switch (f.kind) {
        case Kind::Switch:
            setAt(out.config, f.path, v.toBool());
            break;
        case Kind::Whole:
        case Kind::Real: {
            const QString label = f.path == u"cashback.percent" ? f.label : t(f.label);
            if (auto n = typedNumber(v.toString(), f.kind, f.fallback, label, out.errors))
                setAt(out.config, f.path, std::move(*n));
            else
                setAt(out.config, f.path, nullptr); // the document is not sent with errors
            break;
        }
        case Kind::Rounding:
        // Written without a check; read() lets only known keys into the form, so whatever changes
        // the form must keep to the choice lists.
        case Kind::CashbackAs:
            setAt(out.config, f.path, v.toString().toStdString());
            break;
        case Kind::Text:
            break;
        case Kind::Rows:
            setAt(out.config, f.path,
                  rowsBuilt(f.path == u"tiers" ? List::Tiers : f.path == u"actions" ? List::Actions : List::Products));
            break;
        }
    }
    return out;
}

// Empty for a key that is not a column of that list, such as "id", or "key" in a product row.
std::optional<Kind> columnKind(List list, const QString &key)
{
    if (const Column *c = column(list, key))
        return c->kind;
    return std::nullopt;
}

// Typed text goes before the stored value, so an unfinished or unreadable number stays on the
// screen as it was typed.
QVariantMap rowView(List list, const Json &row, const QHash<QString, QString> &typed)
{
    QVariantMap view;
    for (const Column &c : columns(list)) {
        const Json v = at(row, c.key.toUtf8().constData());
        if (c.kind == Kind::Switch)
            view.insert(QStringLiteral("on"), flagOf(v, c.fallback != 0)); // "enabled" is every item's own
        else if (const auto it = typed.constFind(c.key); it != typed.constEnd())
            view.insert(c.key, *it);
        else
            view.insert(c.key, numberText(v, c.kind));
    }
    if (list == List::Products) {
        // An empty match is a SKU match; one the form does not know is offered as it is, not hidden.
        QString match = view.value(QStringLiteral("match")).toString();
        // Only the view gets "sku"; the stored row keeps its empty match until something changes
        // it.
        if (match.isEmpty())
            match = QStringLiteral("sku");
        QVariantList choices = matchChoices();
        const bool known = std::any_of(choices.cbegin(), choices.cend(),
                                       [&](const QVariant &c) { return c.toMap().value("key").toString() == match; });
        // A stored match of "tag", for example, becomes a fifth choice with "tag" as both key and
        // label, so the drop-down can show the current value.
        if (!known)
            choices.append(QVariantMap{{QStringLiteral("key"), match}, {QStringLiteral("label"), match}});
        view.insert(QStringLiteral("match"), match);
        view.insert(QStringLiteral("matchChoices"), choices);
    }
    return view;
}

// The count is that of the rows already there: with 3, the new one is "Tier 4", "product_4" or
// "action_4". The row has no id yet; newRowId() makes one. An action starts switched off and
// without a label.
Json newRow(List list, int count)
{
    const std::string n = std::to_string(count + 1);
    switch (list) {
    case List::Tiers:
        return Json{{"name", "Tier " + n}, {"fromPoints", 0}, {"earnMultiplier", 1.0}, {"discountPct", 0.0}};
    case List::Products:
        return Json{{"key", "product_" + n}, {"match", "sku"}, {"value", ""}, {"multiplier", 2.0},
                    {"extraPoints", 0}, {"enabled", true}};
    case List::Actions:
        break;
    }
    return Json{{"key", "action_" + n}, {"label", ""}, {"points", 0}, {"enabled", false}};
}

// Random, unlike the ids of withRowIds(): two devices that each add a row must get different ids,
// or a merge would take the two rows for one. The ten characters kept are hexadecimal digits, and
// the dash sets the prefix apart from "tier_1".
std::string newRowId(List list)
{
    const std::string prefix = list == List::Tiers ? "tier-" : list == List::Products ? "product-" : "action-";
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(10).toStdString();
}

// Tells a person which settings a list of paths means. The config must be the one that holds the
// rows, since their names are looked up in it by id.
QStringList placesInWords(const QStringList &paths, const Json &config)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("enabled"), QStringLiteral("Bật chương trình tích điểm theo số điện thoại")},
        {QStringLiteral("phoneRequired"), QStringLiteral("Chỉ tích điểm khi khách có số điện thoại")},
        {QStringLiteral("earn.amount.enabled"), QStringLiteral("Tích điểm theo giá trị mua hàng")},
        {QStringLiteral("earn.amount.rounding"), QStringLiteral("Làm tròn")},
        {QStringLiteral("earn.order.enabled"), QStringLiteral("Tích điểm theo số lần giao dịch")},
        {QStringLiteral("earn.birthday.enabled"), QStringLiteral("Nhân điểm trong ngày sinh nhật")},
        {QStringLiteral("redeem.enabled"), QStringLiteral("Cho phép đổi điểm thành giảm giá")},
        {QStringLiteral("cashback.enabled"), QStringLiteral("Hoàn tiền / cashback")},
        {QStringLiteral("cashback.as"), QStringLiteral("Quy đổi")},
        {QStringLiteral("tiers"), QStringLiteral("Hạng thành viên")},
        {QStringLiteral("earn.productBonus"), QStringLiteral("Thưởng theo sản phẩm ưu tiên")},
        {QStringLiteral("actions"), QStringLiteral("Điểm hành vi ngoài mua hàng")},
    };
    // The fixed table names the switches, choices and lists; the loop adds the number fields from
    // their own labels, so those are written down once.
    QHash<QString, QString> all = labels;
    for (const Field &f : fields())
        if (!f.label.isEmpty())
            all.insert(f.path, f.label);
    // Splits a row path in three: "tiers[tier_2].fromPoints" gives the list "tiers", the id
    // "tier_2" and the field "fromPoints". With the default tiers that reads as Hạng thành viên
    // "Gold": Từ điểm, before translation. The field is optional, for a path that means the whole
    // row.
    static const QRegularExpression rowStep(QStringLiteral("^(tiers|earn\\.productBonus|actions)\\[([^\\]]*)\\](?:\\.(.*))?$"));
    QStringList out;
    for (const QString &path : paths) {
        QString words;
        const QRegularExpressionMatch m = rowStep.match(path);
        if (m.hasMatch()) {
            // A row: its list, the row by the name it shows, then the field.
            const List list = m.captured(1) == u"tiers" ? List::Tiers : m.captured(1) == u"actions" ? List::Actions : List::Products;
            const Json rows = valueAt(config, m.captured(1));
            // The id stands in when the config has no such row, for instance because it was
            // removed.
            QString name = m.captured(2);
            for (const Json &row : rows.is_array() ? rows : Json::array()) {
                if (kvs(at(row, "id")) != m.captured(2))
                    continue;
                // Product rows have no name of their own, so they go by the value they match.
                const char *shown = list == List::Tiers ? "name" : list == List::Actions ? "label" : "value";
                name = kvs(at(row, shown)).trimmed();
                // Happens with a new action, whose label starts empty: it is then named by its
                // key, such as "action_4".
                if (name.isEmpty())
                    name = kvs(at(row, "key"));
            }
            words = t(all.value(m.captured(1))) + QStringLiteral(" \"") + name + u'"';
            // Only the first step after the row is looked up, so a deeper path is named by its
            // column; a field that is no column leaves just the row's name.
            if (const Column *c = m.captured(3).isEmpty() ? nullptr : column(list, m.captured(3).section(u'.', 0, 0)))
                words += QStringLiteral(": ") + (c->label.isEmpty() ? t(QStringLiteral("Bật/tắt")) : t(c->label));
        } else {
            const QStringList named = SaveMerge::inWords({path}, all);
            words = named.value(0);
        }
        // Different paths can read the same, for example one field in two rows of equal name; the
        // line then appears once, at its first place.
        if (!out.contains(words))
            out << words;
    }
    return out;
}

namespace {
// Keys are read as Latin-1, so they must stay plain ASCII. Labels arrive translated, and the lists
// are built anew at each call so that they follow the current language.
QVariantList choiceRows(std::initializer_list<std::pair<const char *, QString>> rows)
{
    QVariantList out;
    for (const auto &[key, label] : rows)
        out.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)}, {QStringLiteral("label"), label}});
    return out;
}
} // namespace

// These keys must match the ones read() accepts; a mode added only here would load as "floor"
// again.
QVariantList roundingChoices()
{
    return choiceRows({{"floor", t(QStringLiteral("Xuống"))},
                       {"round", t(QStringLiteral("Gần nhất"))},
                       {"ceil", t(QStringLiteral("Lên"))}});
}

// read() knows "voucher" and takes any other value as "points", so a third choice would need a
// change there too.
QVariantList cashbackChoices()
{
    return choiceRows({{"points", t(QStringLiteral("Thành điểm"))}, {"voucher", t(QStringLiteral("Thành voucher"))}});
}

// "sku" must stay in this list: rowView() selects it for a row with an empty match.
QVariantList matchChoices()
{
    return choiceRows({{"sku", t(QStringLiteral("Mã hàng"))},
                       {"category", t(QStringLiteral("Nhóm hàng"))},
                       {"brand", t(QStringLiteral("Thương hiệu"))},
                       {"name", t(QStringLiteral("Tên chứa"))}});
}

} // namespace LoyaltyConfig
