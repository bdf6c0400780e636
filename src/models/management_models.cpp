/*
 * Turns the server's JSON for the dashboard, menu administration and reports into plain value
 * structs, and writes schedules, option groups, options and recipe lines back to JSON. The
 * fromJson readers look up keys through the small helpers below, which swap a missing or mistyped
 * value for a default instead of failing. Readers of nested data hand the element's own reader to
 * listOf, so a menu item reads its option groups and each group reads its options. Report rows are
 * the exception: they stay raw JSON until ReportColumn::cellText picks a value out of them.
 */
#include "models/management_models.h"

#include "utils/business_date_time.h"

namespace {

QString str(const Json &json, const char *key)
{
    return mgmtStr(at(json, key));
}

// The fallback covers an empty text as well as an absent key, so a station sent as "" becomes
// "kitchen" just like one that was not sent.
QString strOr(const Json &json, const char *key, const QString &fallback)
{
    const QString s = str(json, key);
    return s.isEmpty() ? fallback : s;
}

// Each element that is an object, read by `read`, in order; anything else gives the empty list.
template <typename T>
QList<T> listOf(const Json &value, T (*read)(const Json &))
{
    QList<T> out;
    if (value.is_array()) {
        // Elements that are not objects are dropped without leaving a gap: [{...}, 3, {...}] gives
        // two entries, so an index here need not match the index in the JSON.
        for (const Json &e : value)
            if (e.is_object())
                out.append(read(e));
    }
    return out;
}

// False only for false or 0; absence and anything else leave it on.
bool onUnlessOff(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    // Text lands here too, so "false" and "0" sent as strings still count as on.
    return true;
}

// True only for true or 1.
bool onOnlyIfSet(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Stricter than onUnlessOff: a 2 is off here but on there, and the string "true" is off.
    // Choose between the two helpers by what an absent key has to mean.
    if (value.is_number())
        return value.get<double>() == 1;
    return false;
}

// None when the text is empty or does not parse as an ISO time. Otherwise the instant stays the
// same and is only expressed in the machine's time zone.
std::optional<QDateTime> localTime(const Json &value)
{
    const QString s = mgmtStr(value);
    if (s.isEmpty())
        return std::nullopt;
    if (const auto instant = BusinessDateTime::parseIso(s))
        return instant->toLocalTime();
    return std::nullopt;
}

const Json &objectOrEmpty(const Json &value)
{
    // Static because the function returns a reference: a temporary empty object would be gone
    // before the caller read it. When the value is an object, the result refers to it and lives no
    // longer than it does.
    static const Json empty = Json::object();
    return value.is_object() ? value : empty;
}

} // namespace

QList<QPair<QString, MenuTranslation>> mgmtTranslations(const Json &value)
{
    QList<QPair<QString, MenuTranslation>> out;
    // The fixed list, not the JSON, drives the loop. A language without an object still gets its
    // entry with blank texts, and codes outside the list are ignored.
    for (const char *code : {"vi", "en", "zh", "ja", "ko"}) {
        const Json &entry = at(value, code);
        MenuTranslation tr;
        if (entry.is_object()) {
            tr.name = str(entry, "name");
            tr.description = str(entry, "description");
        }
        out.append({QString::fromLatin1(code), tr});
    }
    return out;
}

// --- Dashboard ------------------------------------------------------------------------------------

PaymentMethodStat PaymentMethodStat::fromJson(const Json &json)
{
    // This and the other braced returns fill the struct by position, so the values must follow the
    // field order in the header. Swapping two fields of the same type there would still compile
    // and mix up their contents.
    return {str(json, "method"), mgmtNum(at(json, "amt"))};
}

TopItem TopItem::fromJson(const Json &json)
{
    return {str(json, "name"), str(json, "emoji"), mgmtInt(at(json, "qty")), mgmtNum(at(json, "revenue"))};
}

LowStockItem LowStockItem::fromJson(const Json &json)
{
    return {str(json, "name"), mgmtNum(at(json, "stock")), mgmtNum(at(json, "min_stock")), str(json, "unit")};
}

StationLoad StationLoad::fromJson(const Json &json)
{
    return {str(json, "station"), mgmtInt(at(json, "n"))};
}

DashboardWindow DashboardWindow::fromJson(const Json &json)
{
    DashboardWindow w;
    w.start = localTime(at(json, "start"));
    w.end = localTime(at(json, "end"));
    w.source = strOr(json, "source", QStringLiteral("calendar"));
    const Json &closed = at(json, "closed");
    // Only the boolean true closes the window; a number 1 leaves it open, unlike the flags read
    // through onOnlyIfSet.
    w.closed = closed.is_boolean() && closed.get<bool>();
    return w;
}

DashboardData DashboardData::fromJson(const Json &json)
{
    DashboardData d;
    d.revenue = mgmtNum(at(json, "revenue"));
    d.bills = mgmtInt(at(json, "bills"));
    d.avg = mgmtNum(at(json, "avg"));
    d.openOrders = mgmtInt(at(json, "openOrders"));
    const Json &byHour = at(json, "byHour");
    if (byHour.is_array()) {
        // The list already holds 24 entries, so assigning by index is in range. Ten values sent
        // fill hours 0 to 9 and leave 10 to 23 at their default; a 25th value is ignored.
        for (qsizetype h = 0; h < 24 && h < qsizetype(byHour.size()); ++h)
            d.byHour[h] = mgmtNum(byHour[h]);
    }
    const Json &byChannel = at(json, "byChannel");
    if (byChannel.is_object()) {
        for (auto it = byChannel.begin(); it != byChannel.end(); ++it)
            d.byChannel.append({qstr(it.key()), mgmtNum(it.value())});
    }
    d.methods = listOf(at(json, "methods"), &PaymentMethodStat::fromJson);
    d.topItems = listOf(at(json, "topItems"), &TopItem::fromJson);
    d.lowStock = listOf(at(json, "lowStock"), &LowStockItem::fromJson);
    d.stations = listOf(at(json, "stations"), &StationLoad::fromJson);
    // A missing window is read as an empty object, which gives no start or end, the source
    // "calendar" and not closed.
    d.window = DashboardWindow::fromJson(objectOrEmpty(at(json, "window")));
    return d;
}

TrendPoint TrendPoint::fromJson(const Json &json)
{
    return {str(json, "label"), mgmtNum(at(json, "value"))};
}

QList<TrendPoint> TrendsData::range(const QString &key) const
{
    for (const auto &r : ranges)
        if (r.first == key)
            return r.second;
    return {};
}

TrendsData TrendsData::fromJson(const Json &json)
{
    TrendsData t;
    // Each key is appended even when its data is missing or not an array, then with an empty list,
    // which keeps the five ranges at fixed positions.
    for (const char *key : {"byDay", "byWeek", "byMonth", "byQuarter", "byYear"})
        t.ranges.append({QString::fromLatin1(key), listOf(at(json, key), &TrendPoint::fromJson)});
    return t;
}

// --- Menu administration --------------------------------------------------------------------------

AdminCategory AdminCategory::fromJson(const Json &json)
{
    return {str(json, "id"), str(json, "name"), str(json, "icon"), onOnlyIfSet(at(json, "self_order_hidden"))};
}

MenuSchedule MenuSchedule::fromJson(const Json &json)
{
    MenuSchedule s;
    // These fallbacks repeat the defaults of the struct's fields, so change both together. An
    // empty object therefore reads as mode "always" from 00:00 to 23:59.
    s.mode = strOr(json, "mode", QStringLiteral("always"));
    s.start = strOr(json, "start", QStringLiteral("00:00"));
    s.end = strOr(json, "end", QStringLiteral("23:59"));
    s.days = mgmtStrList(at(json, "days"));
    s.date = str(json, "date");
    return s;
}

Json MenuSchedule::toJson() const
{
    // Started as an array on purpose: a plain Json is null until something is pushed, so a
    // schedule without days would send null instead of [].
    Json daysJson = Json::array();
    for (const QString &d : days)
        daysJson.push_back(sstr(d));
    return Json{{"mode", sstr(mode)}, {"start", sstr(start)}, {"end", sstr(end)}, {"days", daysJson},
                {"date", sstr(date)}};
}

MenuOptionItem MenuOptionItem::fromJson(const Json &json)
{
    MenuOptionItem o;
    o.key = str(json, "key");
    o.name = str(json, "name");
    // Anything other than exactly "free" becomes "paid", including an absent type or "FREE".
    // toJson then writes the normalised word, not the one received.
    o.type = str(json, "type") == u"free" ? QStringLiteral("free") : QStringLiteral("paid");
    o.price = mgmtNum(at(json, "price"));
    o.refItemId = str(json, "ref_item_id");
    return o;
}

Json MenuOptionItem::toJson() const
{
    Json j{{"key", sstr(key)}, {"name", sstr(name)}, {"type", sstr(type)}, {"price", price.toJson()}};
    // The key is left out when no item is referenced, so the receiver sees it absent and not as an
    // empty id. The other keys are written even when empty.
    if (!refItemId.isEmpty())
        j["ref_item_id"] = sstr(refItemId);
    return j;
}

MenuOptionGroup MenuOptionGroup::fromJson(const Json &json)
{
    MenuOptionGroup g;
    g.key = str(json, "key");
    g.name = str(json, "name");
    // As with the option type, unknown words fall to the default: "top" for the position and
    // "price" for the mode.
    g.position = str(json, "position") == u"bottom" ? QStringLiteral("bottom") : QStringLiteral("top");
    g.mode = str(json, "mode") == u"combo" ? QStringLiteral("combo") : QStringLiteral("price");
    g.min = mgmtInt(at(json, "min"));
    g.max = mgmtInt(at(json, "max"));
    g.options = listOf(at(json, "options"), &MenuOptionItem::fromJson);
    return g;
}

Json MenuOptionGroup::toJson() const
{
    Json optionsJson = Json::array();
    for (const MenuOptionItem &o : options)
        optionsJson.push_back(o.toJson());
    // The casts hand the JSON library the standard 64-bit integer, since qint64 is a different
    // type on some platforms even at the same width.
    return Json{{"key", sstr(key)},     {"name", sstr(name)},          {"position", sstr(position)},
                {"mode", sstr(mode)},   {"min", std::int64_t(min)},    {"max", std::int64_t(max)},
                {"options", optionsJson}};
}

RecipeLine RecipeLine::fromJson(const Json &json)
{
    return {str(json, "inventory_item_id"), mgmtNum(at(json, "qty"))};
}

Json RecipeLine::toJson() const
{
    return Json{{"inventory_item_id", sstr(inventoryItemId)}, {"qty", qty.toJson()}};
}

IngredientRef IngredientRef::fromJson(const Json &json)
{
    return {str(json, "id"), str(json, "name"), str(json, "unit")};
}

AdminMenuItem AdminMenuItem::fromJson(const Json &json)
{
    AdminMenuItem m;
    m.id = str(json, "id");
    m.code = str(json, "code");
    m.name = str(json, "name");
    m.emoji = str(json, "emoji");
    m.image = str(json, "image");
    m.description = str(json, "description");
    m.price = mgmtNum(at(json, "price"));
    m.vatRate = mgmtNum(at(json, "vat_rate"));
    // Flags that permit something stay on when absent, while hidden and self_order_hidden stay
    // off. An item sent without any flags is thus available and visible.
    m.priceIncludesVat = onUnlessOff(at(json, "price_includes_vat"));
    m.categoryId = str(json, "category_id");
    m.station = strOr(json, "station", QStringLiteral("kitchen"));
    const Json &sla = at(json, "sla_minutes");
    // Only a null gives the 10 minutes; a sent 0 goes through mgmtInt and is not replaced by the
    // default.
    m.slaMinutes = sla.is_null() ? 10 : mgmtInt(sla);
    m.available = onUnlessOff(at(json, "available"));
    m.availableDineIn = onUnlessOff(at(json, "available_dine_in"));
    m.availableTakeaway = onUnlessOff(at(json, "available_takeaway"));
    m.hidden = onOnlyIfSet(at(json, "hidden"));
    m.scheduleAvailable = onUnlessOff(at(json, "schedule_available"));
    m.updatedAt = str(json, "updated_at");
    m.ingredients = mgmtStrList(at(json, "ingredients"));
    m.allergens = mgmtStrList(at(json, "allergens"));
    m.recipe = listOf(at(json, "recipe"), &RecipeLine::fromJson);
    // An item without a schedule object gets the default one, "always" from 00:00 to 23:59.
    m.schedule = MenuSchedule::fromJson(objectOrEmpty(at(json, "schedule")));
    m.optionGroups = listOf(at(json, "option_groups"), &MenuOptionGroup::fromJson);
    m.selfOrderHidden = onOnlyIfSet(at(json, "self_order_hidden"));
    m.translations = mgmtTranslations(at(json, "translations"));
    return m;
}

MenuManageData MenuManageData::fromJson(const Json &json)
{
    return {listOf(at(json, "categories"), &AdminCategory::fromJson),
            listOf(at(json, "items"), &AdminMenuItem::fromJson)};
}

// --- Reports --------------------------------------------------------------------------------------

ReportGroup ReportGroup::fromJson(const Json &json)
{
    return {str(json, "key"), str(json, "label")};
}

ReportInfo ReportInfo::fromJson(const Json &json)
{
    return {str(json, "key"), str(json, "group"), str(json, "label")};
}

ReportBranch ReportBranch::fromJson(const Json &json)
{
    return {str(json, "id"), str(json, "name"), str(json, "code")};
}

ReportCatalog ReportCatalog::fromJson(const Json &json)
{
    return {listOf(at(json, "groups"), &ReportGroup::fromJson),
            listOf(at(json, "reports"), &ReportInfo::fromJson),
            listOf(at(json, "branches"), &ReportBranch::fromJson),
            str(json, "default_branch_id")};
}

ReportColumn ReportColumn::fromJson(const Json &json)
{
    // Only the exact word "right" aligns the column right; any other value or none leaves it
    // unset.
    return {str(json, "key"), str(json, "label"), str(json, "align") == u"right", str(json, "format")};
}

QString ReportColumn::cellText(const Json &row) const
{
    // The converted key is a temporary that lasts to the end of this statement, long enough for
    // the lookup, so its pointer must not be stored.
    const Json &value = at(row, sstr(key).c_str());
    // A null is passed on as an invalid QVariant, so that reportValue can tell "no value" from a
    // real 0 or false.
    return BusinessDateTime::reportValue(format, value.is_null() ? QVariant() : toVariant(value));
}

ReportSection ReportSection::fromJson(const Json &json)
{
    ReportSection s;
    s.title = str(json, "title");
    s.columns = listOf(at(json, "columns"), &ReportColumn::fromJson);
    const Json &rows = at(json, "rows");
    if (rows.is_array()) {
        // Rows are copied whole because their keys are known only from the columns, and cellText
        // looks them up later. Dropping non-objects here ensures that each row it gets from a
        // section can be searched by key.
        for (const Json &r : rows)
            if (r.is_object())
                s.rows.append(r);
    }
    return s;
}

ReportData ReportData::fromJson(const Json &json)
{
    ReportData d;
    d.title = str(json, "title");
    const Json &range = at(json, "range");
    // The label is read only from a range object; a range sent as plain text gives an empty label.
    d.rangeLabel = range.is_object() ? str(range, "label") : QString();
    d.generatedAt = str(json, "generated_at");
    const Json &summary = at(json, "summary");
    if (summary.is_array()) {
        for (const Json &s : summary)
            if (s.is_object())
                d.summary.append({str(s, "label"), str(s, "value")});
    }
    d.sections = listOf(at(json, "sections"), &ReportSection::fromJson);
    return d;
}
