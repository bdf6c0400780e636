/*
 * Turns the item form's texts into the JSON that is saved, and stored JSON back into editable
 * drafts. Loading goes through groupsFrom(), recipeFrom() and translationsFrom(); saving goes
 * through refusalOf(), which returns the first message to show, and then itemBody(). Both of these
 * build groups and recipe with the same two functions, so what passed the check is what is sent.
 * Stored records travel with their drafts and changes are written over them, so fields the form
 * does not know survive a save. The one shared mutable state is the atomic counter behind new row
 * keys.
 */
#include "menu_item_form_rules.h"

#include "screens/checkout/checkout_rules.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"

#include <QHash>
#include <QRegularExpression>

#include <atomic>
#include <tuple>
#include <cmath>

namespace MenuItemFormRules {

namespace {

// A function-local static is initialised on first use, so the counter is ready even during static
// initialisation. Group keys and choice keys draw from the same numbers.
std::atomic<qint64> &menuFormKeyCounter()
{
    static std::atomic<qint64> counter{1};
    return counter;
}

// The number of a key "g12" / "o7"; none for any other key.
std::optional<qint64> menuFormKeyNumber(const QString &key)
{
    // At most 15 digits, so toLongLong() cannot overflow. Keys such as "size" or "m" do not match
    // and reserve no number.
    static const QRegularExpression form(QStringLiteral("^[go]([0-9]{1,15})$"));
    const auto m = form.match(key);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong();
}

QString menuFormStationCode(const Json &station) { return station.is_object() ? asText(at(station, "code")) : QString(); }

} // namespace

bool stationActive(const Json &station)
{
    // Only a numeric 0 switches a station off; a value that is not a number leaves it active.
    const Json &active = at(station, "active");
    return !(active.is_number() && active.get<double>() == 0);
}

QString initialStation(const QString &itemStation, const QList<Json> &stations)
{
    // Remembers the first active station while the search for the item's own one goes on. With
    // kitchen and bar active and grill off, an item on "bar" keeps it and one on "grill" gets
    // "kitchen".
    QString first;
    for (const Json &s : stations) {
        if (!stationActive(s))
            continue;
        const QString code = menuFormStationCode(s);
        if (!itemStation.isEmpty() && code == itemStation)
            return itemStation;
        if (first.isNull())
            first = code;
    }
    return first.isNull() ? QStringLiteral("kitchen") : first;
}

QString stationLabel(const QList<Json> &stations, const QString &code)
{
    // Inactive stations are searched too, so an item left on one still shows its name; an unknown
    // code is shown as it is.
    for (const Json &s : stations) {
        if (menuFormStationCode(s) == code)
            return asText(at(s, "name"));
    }
    return code;
}

QString categoryName(const QList<AdminCategory> &categories, const QString &id)
{
    for (const AdminCategory &c : categories) {
        if (c.id == id)
            return c.name;
    }
    return {};
}

QString categoryLabel(const AdminCategory &category)
{
    return (category.icon + QLatin1Char(' ') + category.name).trimmed();
}

QStringList parseList(const QString &text)
{
    // Empty pieces are dropped, order and duplicates are kept: "bún, , sả," gives "bún" and "sả".
    QStringList out;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            out << trimmed;
    }
    return out;
}

std::optional<qint64> readPrice(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // Grouping must be by threes, so "100.5" (a decimal) is not read as 1005.
    static const QRegularExpression plain(QStringLiteral("^[0-9]{1,15}$"));
    // "45.000" and "45 000" match and read as 45000. Both forms allow at most 15 digits, which a
    // double still holds exactly.
    static const QRegularExpression grouped(QStringLiteral("^[0-9]{1,3}([., ][0-9]{3}){1,4}$"));
    if (!plain.match(t).hasMatch() && !grouped.match(t).hasMatch())
        return std::nullopt;
    const std::optional<double> read = CheckoutRules::parseGroupedDigits(t);
    if (!read)
        return std::nullopt;
    return qint64(*read);
}

std::optional<double> readDecimal(const QString &text)
{
    // Here a comma or a dot is the decimal mark and never groups: "8,5" is 8.5 and ",5" is 0.5.
    // Blank text matches neither form and gives nullopt, unlike in readPrice(); signs and
    // exponents are refused.
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,12}([.,][0-9]{1,9})?$|^[.,][0-9]{1,9}$"));
    QString t = text.trimmed();
    if (!form.match(t).hasMatch())
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.startsWith(QLatin1Char('.')))
        t.prepend(QLatin1Char('0'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> readCount(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

qint64 readSla(const QString &text)
{
    const std::optional<qint64> whole = parseWholeText(text.trimmed());
    // Text that is no whole number falls back to the default silently, so refusalOf() has no
    // message for this field.
    return whole ? *whole : kDefaultSla;
}

QString numberText(const JsonNumber &value)
{
    if (value.isWhole())
        return QString::number(value.toInt());
    const double v = value.toDouble();
    if (v == std::trunc(v) && std::abs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

double shownPrice(const QString &priceText, const QString &vatText, bool priceIncludesVat)
{
    // Unreadable price or VAT text counts as 0 here, so there is a result to show for any input;
    // refusing it is refusalOf()'s part.
    const double price = double(readPrice(priceText).value_or(0));
    if (priceIncludesVat)
        return price;
    const double vat = readDecimal(vatText).value_or(0);
    // 45000 with VAT "8" gives 48600, and 39000 with "8,5" gives 39000 × 1.085 = 42315.
    const double gross = price * (1 + vat / 100);
    return gross < 0 ? -std::round(-gross) : std::round(gross);
}

QString absoluteImageUrl(const QString &address, const QString &serverUrl)
{
    const QString a = address.trimmed();
    if (a.isEmpty())
        return {};
    // The prefix "http" covers https as well. Other text is taken as a path on the server, with a
    // slash put in when it has none: "a.png" becomes serverUrl + "/a.png".
    if (a.startsWith(QLatin1String("http")) || a.startsWith(QLatin1String("data:")))
        return a;
    return a.startsWith(QLatin1Char('/')) ? serverUrl + a : serverUrl + QLatin1Char('/') + a;
}

QString fileNameOf(const QString &path)
{
    // lastIndexOf() gives -1 when a separator is missing, so a bare name has cut -1 and mid(0)
    // returns it whole. Backslashes count too, for Windows paths.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString mimeForFileName(const QString &fileName)
{
    const QString lower = fileName.toLower();
    static const QList<std::pair<const char *, const char *>> endings = {
        {".png", "image/png"},   {".webp", "image/webp"}, {".gif", "image/gif"},   {".bmp", "image/bmp"},
        {".tif", "image/tiff"},  {".tiff", "image/tiff"}, {".heic", "image/heic"}, {".heif", "image/heic"},
    };
    // The endings include the dot and must close the name, so "PHO.TIFF" does not stop at ".tif"
    // and the table's order does not matter.
    for (const auto &[ending, mime] : endings) {
        if (lower.endsWith(QLatin1String(ending)))
            return QString::fromLatin1(mime);
    }
    return QStringLiteral("image/jpeg");
}

Translations copyTranslations(const Translations &given)
{
    // The result has one entry for each of kLanguages, in that order, whatever was given: missing
    // languages become blank, unknown ones are dropped, and the first of two with the same code
    // wins.
    Translations out;
    for (const QString &code : kLanguages) {
        MenuTranslation found;
        for (const auto &entry : given) {
            if (entry.first == code) {
                found = entry.second;
                break;
            }
        }
        out.append({code, found});
    }
    return out;
}

Json translationsJson(const Translations &translations)
{
    Json out = Json::object();
    for (const auto &[code, entry] : translations) {
        Json one = Json::object();
        one["name"] = sstr(entry.name);
        one["description"] = sstr(entry.description);
        out[sstr(code)] = one;
    }
    return out;
}

Translations translationsFrom(const Json &map)
{
    Translations out;
    for (const QString &code : kLanguages) {
        MenuTranslation entry;
        // Same shape as copyTranslations(): a language whose entry is not an object gets blank
        // texts instead of being left out.
        const Json &one = at(map, code.toUtf8().constData());
        if (one.is_object()) {
            entry.name = one.contains("name") ? asText(one.at("name")) : QString();
            entry.description = one.contains("description") ? asText(one.at("description")) : QString();
        }
        out.append({code, entry});
    }
    return out;
}

// A new choice without a linked item is an unfinished row and is left out of the save; a stored
// one goes even without a link, since a size or a note links none.
bool choiceSent(const ChoiceDraft &choice) { return !choice.refItemId.isEmpty() || choice.isStored(); }

namespace {

// The text must come out the same at load and at save: optionGroupsJson() builds it again from the
// stored value and treats a difference as an edit.
QString menuFormCountText(const Json &value)
{
    if (value.is_number_integer() || value.is_number_unsigned())
        return QString::number(value.get<qint64>());
    if (value.is_number_float())
        return quantityText(value);
    return value.is_null() ? QStringLiteral("0") : asText(value);
}

ChoiceDraft menuFormStoredChoice(const Json &option)
{
    ChoiceDraft choice;
    choice.key = asText(at(option, "key"));
    choice.name = asText(at(option, "name"));
    choice.refItemId = asText(at(option, "ref_item_id"));
    choice.stored = option;
    return choice;
}

GroupDraft menuFormStoredGroup(const Json &group)
{
    GroupDraft row;
    row.key = asText(at(group, "key"));
    row.name = asText(at(group, "name"));
    row.position = asText(at(group, "position")) == QLatin1String("bottom") ? QStringLiteral("bottom") : QStringLiteral("top");
    row.mode = asText(at(group, "mode"));
    row.min = menuFormCountText(at(group, "min"));
    row.max = menuFormCountText(at(group, "max"));
    row.stored = group;
    // The options live in the choices list; left in the stored copy they would be a second, stale
    // set. At save the copy is read through here again, and erasing a key that is already gone
    // does nothing.
    row.stored.erase("options");
    return row;
}

RecipeDraft menuFormStoredLine(const Json &line)
{
    return {asText(at(line, "inventory_item_id")), quantityText(at(line, "qty")), line};
}

} // namespace

QList<GroupDraft> groupsFrom(const Json &storedGroups)
{
    QList<GroupDraft> out;
    if (!storedGroups.is_array())
        return out;
    for (const Json &g : storedGroups) {
        if (!g.is_object())
            continue;
        GroupDraft row = menuFormStoredGroup(g);
        for (const Json &o : at(g, "options")) {
            if (o.is_object())
                row.choices.append(menuFormStoredChoice(o));
        }
        out.append(row);
    }
    return out;
}

QList<RecipeDraft> recipeFrom(const Json &storedRecipe)
{
    QList<RecipeDraft> out;
    if (!storedRecipe.is_array())
        return out;
    for (const Json &line : storedRecipe) {
        if (line.is_object())
            out.append(menuFormStoredLine(line));
    }
    return out;
}

QString quantityText(const Json &qty)
{
    if (qty.is_number_integer() || qty.is_number_unsigned())
        return QString::number(qty.get<qint64>());
    if (!qty.is_number_float())
        return qty.is_null() ? QString() : asText(qty);
    const double v = qty.get<double>();
    if (!std::isfinite(v))
        return QString::number(v);
    // Fixed notation avoids an exponent, and the loop cuts the padding: 0.5 prints as
    // "0.500000000000" and ends as "0.5", 120.0 ends as "120". The test for a dot stops the loop
    // before it eats the zeros of the whole part.
    QString out = QString::number(v, 'f', 12);
    while (out.contains(QLatin1Char('.')) && (out.endsWith(QLatin1Char('0')) || out.endsWith(QLatin1Char('.'))))
        out.chop(1);
    // Smaller than the 12 places shown: the shortest exact form.
    if (v != 0 && (out == QLatin1String("0") || out == QLatin1String("-0")))
        return QString::number(v, 'g', 15);
    return out;
}

double storedOptionPrice(const Json &option)
{
    // "price" wins when it is a number, even 0; "sale_price" is read only when it is not.
    for (const char *key : {"price", "sale_price"}) {
        const Json &v = at(option, key);
        if (v.is_number())
            return v.get<double>();
    }
    return 0;
}

RowKeys::RowKeys(const QList<GroupDraft> &loaded)
{
    for (const GroupDraft &g : loaded) {
        m_used.insert(g.key);
        for (const ChoiceDraft &c : g.choices)
            m_used.insert(c.key);
    }
    // Moves the shared counter past the loaded numbers: with g3, o4 and o5 loaded and the counter
    // at 1 it becomes 6, and the next group key is "g6".
    reserve(m_used);
}

void RowKeys::reserve(const QSet<QString> &keys)
{
    std::atomic<qint64> &counter = menuFormKeyCounter();
    for (const QString &key : keys) {
        if (const auto n = menuFormKeyNumber(key)) {
            qint64 now = counter.load();
            // The counter is only raised here, never lowered. When another thread changes it
            // first, compare_exchange_weak() puts the fresh value in now, and the loop checks
            // again whether it is still too low.
            while (now <= *n && !counter.compare_exchange_weak(now, *n + 1)) {
            }
        }
    }
}

void RowKeys::resetCounter() { menuFormKeyCounter() = 1; }

QString RowKeys::next(QChar prefix)
{
    QString key;
    // The set catches numbers that come round again after resetCounter(), but only for the keys
    // this object knows.
    do {
        key = prefix + QString::number(menuFormKeyCounter()++);
    } while (m_used.contains(key));
    m_used.insert(key);
    return key;
}

QString RowKeys::nextGroupKey() { return next(QLatin1Char('g')); }

QString RowKeys::nextChoiceKey() { return next(QLatin1Char('o')); }

Read<Json> optionGroupsJson(const QList<GroupDraft> &groups)
{
    const Refusal badCount{QStringLiteral("Số lựa chọn tối thiểu và tối đa của nhóm phải là số nguyên")};
    Json out = Json::array();
    for (const GroupDraft &g : groups) {
        const QString name = g.name.trimmed();
        // A nameless group is left out before its counts are read, so a bad minimum in it does not
        // refuse the save.
        if (name.isEmpty())
            continue;
        Json options = Json::array();
        for (const ChoiceDraft &c : g.choices) {
            if (!choiceSent(c))
                continue;
            if (c.isStored()) {
                const ChoiceDraft was = menuFormStoredChoice(c.stored);
                // Starts from the stored option so that its price, type and other fields go back
                // untouched; only a changed name or link is written over.
                Json option = c.stored;
                if (c.name != was.name)
                    option["name"] = sstr(c.name.trimmed());
                if (c.refItemId != was.refItemId)
                    option["ref_item_id"] = sstr(c.refItemId);
                options.push_back(std::move(option));
                continue;
            }
            Json option = Json::object();
            option["key"] = sstr(c.key);
            option["name"] = sstr(c.name.trimmed());
            option["ref_item_id"] = sstr(c.refItemId);
            options.push_back(std::move(option));
        }
        // A group with no choice to send is left out as well, stored or new.
        if (options.empty())
            continue;
        if (g.isStored()) {
            const GroupDraft was = menuFormStoredGroup(g.stored);
            Json group = g.stored;
            if (g.name != was.name)
                group["name"] = sstr(name);
            if (g.position != was.position)
                group["position"] = sstr(g.position);
            // The counts are compared as text, so an untouched one goes back as it was stored
            // without passing readCount(); clearing a stored "1" sends 0.
            for (const auto &[key, typed, stored] : {std::tuple{"min", g.min, was.min}, std::tuple{"max", g.max, was.max}}) {
                if (typed == stored)
                    continue;
                const std::optional<qint64> count = readCount(typed);
                if (!count)
                    return badCount;
                group[key] = *count;
            }
            group["options"] = std::move(options);
            out.push_back(std::move(group));
            continue;
        }
        // A new group has no stored values to fall back on, so both counts must be readable; a
        // blank one is 0.
        const std::optional<qint64> min = readCount(g.min);
        const std::optional<qint64> max = readCount(g.max);
        if (!min || !max)
            return badCount;
        Json group = Json::object();
        group["key"] = sstr(g.key);
        group["name"] = sstr(name);
        group["position"] = g.position == QLatin1String("bottom") ? "bottom" : "top";
        group["mode"] = sstr(g.mode);
        group["min"] = *min;
        group["max"] = *max;
        group["options"] = std::move(options);
        out.push_back(std::move(group));
    }
    return out;
}

Read<Json> recipeJson(const QList<RecipeDraft> &rows)
{
    Json out = Json::array();
    for (const RecipeDraft &row : rows) {
        // A row whose ingredient has not been picked is left out, whatever its quantity says.
        if (row.ingredientId.isEmpty())
            continue;
        const RecipeDraft was = row.stored.is_object() ? menuFormStoredLine(row.stored) : RecipeDraft{};
        Json line = row.stored.is_object() ? row.stored : Json::object();
        line["inventory_item_id"] = sstr(row.ingredientId);
        // An untouched quantity is not parsed again, so a stored 1e-13, whose text readDecimal()
        // would refuse, still goes back exactly. A new row with a blank quantity is refused.
        if (!row.stored.is_object() || row.qty != was.qty) {
            const std::optional<double> qty = readDecimal(row.qty);
            if (!qty)
                return Refusal{QStringLiteral("Số lượng nguyên liệu phải là số, ví dụ 0,5")};
            line["qty"] = double(*qty);
        }
        out.push_back(std::move(line));
    }
    return out;
}

std::optional<Refusal> refusalOf(const FormDraft &draft)
{
    // The order of the checks decides which message the user sees, as only the first one is
    // returned.
    if (draft.name.trimmed().isEmpty() || draft.categoryId.isEmpty())
        return Refusal{QStringLiteral("Cần nhập tên món và chọn nhóm")};
    if (!readPrice(draft.price))
        return Refusal{QStringLiteral("Giá phải là số tiền, ví dụ 45000 hoặc 45.000")};
    // Blank VAT passes because itemBody() sends it as 0; readDecimal() alone would refuse it.
    if (!draft.vatRate.trimmed().isEmpty() && !readDecimal(draft.vatRate))
        return Refusal{QStringLiteral("VAT phải là số, ví dụ 8 hoặc 8,5")};
    const Read<Json> groups = optionGroupsJson(draft.groups);
    if (const auto *refused = std::get_if<Refusal>(&groups))
        return *refused;
    const Read<Json> recipe = recipeJson(draft.recipe);
    if (const auto *refused = std::get_if<Refusal>(&recipe))
        return *refused;
    return std::nullopt;
}

Json itemBody(const FormDraft &draft, const QString &pin, const std::optional<QString> &updatedAt)
{
    // Expects a draft that refusalOf() let through. Otherwise nothing is reported: an unreadable
    // price or VAT goes as 0, and refused groups or a refused recipe as an empty list.
    const auto groups = optionGroupsJson(draft.groups);
    const auto recipe = recipeJson(draft.recipe);
    Json body = Json::object();
    body["code"] = sstr(draft.code.trimmed());
    body["name"] = sstr(draft.name.trimmed());
    body["price"] = readPrice(draft.price).value_or(0);
    // A rate of 8 goes as the whole number 8, 8,5 as 8.5.
    const double vat = draft.vatRate.trimmed().isEmpty() ? 0 : readDecimal(draft.vatRate).value_or(0);
    if (vat == std::trunc(vat))
        body["vat_rate"] = qint64(vat);
    else
        body["vat_rate"] = vat;
    body["price_includes_vat"] = draft.priceIncludesVat;
    body["emoji"] = sstr(draft.emoji.trimmed());
    body["sla_minutes"] = readSla(draft.sla);
    body["image"] = sstr(draft.image.trimmed());
    body["description"] = sstr(draft.description.trimmed());
    body["translations"] = translationsJson(draft.translations);
    body["category_id"] = sstr(draft.categoryId);
    body["station"] = sstr(draft.station);
    Json ingredients = Json::array();
    for (const QString &piece : parseList(draft.ingredients))
        ingredients.push_back(sstr(piece));
    body["ingredients"] = std::move(ingredients);
    Json allergens = Json::array();
    for (const QString &piece : parseList(draft.allergens))
        allergens.push_back(sstr(piece));
    body["allergens"] = std::move(allergens);
    body["hidden"] = draft.hidden;
    body["available_dine_in"] = draft.availableDineIn;
    body["available_takeaway"] = draft.availableTakeaway;
    Json schedule = Json::object();
    schedule["mode"] = sstr(draft.schedMode);
    schedule["start"] = sstr(draft.start.trimmed());
    schedule["end"] = sstr(draft.end.trimmed());
    Json days = Json::array();
    for (const QString &day : draft.days)
        days.push_back(sstr(day));
    schedule["days"] = std::move(days);
    schedule["date"] = sstr(draft.date.trimmed());
    body["schedule"] = std::move(schedule);
    body["recipe"] = std::holds_alternative<Json>(recipe) ? std::get<Json>(recipe) : Json::array();
    body["self_order_hidden"] = draft.selfOrderHidden;
    body["option_groups"] = std::holds_alternative<Json>(groups) ? std::get<Json>(groups) : Json::array();
    if (updatedAt)
        body["updated_at"] = sstr(*updatedAt);
    body["security_pin"] = sstr(pin);
    return body;
}

QString fieldLabel(const QString &key)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("code"), QStringLiteral("Mã món")},
        {QStringLiteral("name"), QStringLiteral("Tên món")},
        {QStringLiteral("price"), QStringLiteral("Giá")},
        {QStringLiteral("vat_rate"), QStringLiteral("VAT (%)")},
        {QStringLiteral("price_includes_vat"), QStringLiteral("Đơn giá đã gồm VAT")},
        {QStringLiteral("emoji"), QStringLiteral("Emoji")},
        {QStringLiteral("sla_minutes"), QStringLiteral("SLA phút")},
        {QStringLiteral("image"), QStringLiteral("Ảnh món")},
        {QStringLiteral("description"), QStringLiteral("Mô tả món")},
        {QStringLiteral("translations"), QStringLiteral("Bản dịch")},
        {QStringLiteral("category_id"), QStringLiteral("Nhóm")},
        {QStringLiteral("station"), QStringLiteral("Station")},
        {QStringLiteral("ingredients"), QStringLiteral("Nguyên liệu (hiển thị)")},
        {QStringLiteral("allergens"), QStringLiteral("Allergen / dị ứng")},
        {QStringLiteral("hidden"), QStringLiteral("Ẩn khỏi thực đơn (cả POS lẫn khách)")},
        {QStringLiteral("available_dine_in"), QStringLiteral("Bán tại chỗ")},
        {QStringLiteral("available_takeaway"), QStringLiteral("Bán mang đi")},
        {QStringLiteral("schedule"), QStringLiteral("Lịch bán")},
        {QStringLiteral("recipe"), QStringLiteral("Công thức trừ kho")},
        {QStringLiteral("self_order_hidden"), QStringLiteral("Hiện ở Tablet Self-Order")},
        {QStringLiteral("option_groups"), QStringLiteral("Nhóm món đi kèm (combo/Set)")},
    };
    // A key missing from the table is returned as its own label, so a new body field still shows
    // some text.
    return labels.value(key, key);
}

} // namespace MenuItemFormRules
