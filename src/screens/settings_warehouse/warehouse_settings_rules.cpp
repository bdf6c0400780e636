/*
 * Reads stored warehouse, price book and `retail_config` records into the shapes the settings
 * panel edits, and builds the request body a warehouse save sends. The functions keep no state
 * apart from the constant channel table, so a result depends on the arguments alone. A record goes
 * through formOf into a WarehouseForm, edits and merges work on forms, and warehouseBody turns the
 * form back into JSON. alreadySaved runs a record through that same path, so both sides of its
 * comparison are normalised alike. The reading functions answer missing or oddly typed values with
 * a default instead of an error.
 */
#include "warehouse_settings_rules.h"

#include "utils/json_read.h"
#include "utils/settings_value_utils.h"

namespace WarehouseSettingsRules {

// The list is built on the first call and lives until the program ends, so references to it stay
// valid. The keys are what `sales_channels` stores: a changed key would no longer match the
// records that hold it.
const QList<Channel> &allChannels()
{
    static const QList<Channel> channels{
        {QStringLiteral("ipad"), QStringLiteral("iPad self-order")},
        {QStringLiteral("pos"), QStringLiteral("POS nhà hàng")},
        {QStringLiteral("retail"), QStringLiteral("Retail POS")},
        {QStringLiteral("online"), QStringLiteral("Kênh online chung")},
        {QStringLiteral("grabmerchant"), QStringLiteral("GrabFood / GrabMerchant")},
        {QStringLiteral("shopeefood"), QStringLiteral("ShopeeFood")},
        {QStringLiteral("befood"), QStringLiteral("beFood")},
        {QStringLiteral("grabmart"), QStringLiteral("GrabMart")},
        {QStringLiteral("website"), QStringLiteral("Website order")},
    };
    return channels;
}

QString channelLabel(const QString &key)
{
    for (const Channel &c : allChannels()) {
        if (c.key == key)
            return c.label;
    }
    return key;
}

QString typeOf(const Json &record)
{
    return asText(at(record, "type")) == QLatin1String("kitchen") ? QStringLiteral("kitchen") : QStringLiteral("retail");
}

// Among texts only "1" and "true", trimmed and in any case, count as on: " TRUE " is on, while
// "yes" or an empty text is off.
bool activeOf(const Json &record)
{
    const Json *active = findPresent(record, "active");
    if (!active || active->is_null())
        return true;
    if (active->is_string()) {
        const QString text = qstr(active->get<std::string>()).trimmed().toLower();
        return text == QLatin1String("1") || text == QLatin1String("true");
    }
    return asFlag(*active);
}

// Empty entries and repeats are dropped and the first occurrence keeps its place: ["pos", "",
// "pos", "retail"] reads as pos, retail.
QStringList channelsOf(const Json &record)
{
    QStringList out;
    const Json &list = at(record, "sales_channels");
    if (!list.is_array())
        return out;
    for (const Json &entry : list) {
        const QString key = asText(entry);
        if (!key.isEmpty() && !out.contains(key))
            out << key;
    }
    return out;
}

WarehouseForm formOf(const Json &record)
{
    WarehouseForm f;
    f.name = asText(at(record, "name"));
    f.code = asText(at(record, "code"));
    const Json &sort = at(record, "sort");
    // A null sort becomes an empty field, which warehouseBody then leaves out of the body.
    f.sort = sort.is_null() ? QString() : asText(sort);
    f.type = typeOf(record);
    f.active = activeOf(record);
    f.channels = channelsOf(record);
    f.version = at(record, "version");
    return f;
}

WarehouseForm mergeForm(const WarehouseForm &base, const WarehouseForm &edited, const WarehouseForm &current)
{
    // Starting from `current` also takes its version, so the next save is checked against the copy
    // the changes were laid on.
    WarehouseForm out = current;
    if (edited.name != base.name)
        out.name = edited.name;
    if (edited.code != base.code)
        out.code = edited.code;
    if (edited.sort != base.sort)
        out.sort = edited.sort;
    if (edited.type != base.type)
        out.type = edited.type;
    if (edited.active != base.active)
        out.active = edited.active;
    // Example: base {retail, pos}, edited {retail, online} and current {retail, pos, website} give
    // {retail, website, online}: pos was cleared, website is the other person's and online was
    // ticked. A channel cleared and ticked again only changes the order; the branch then runs but
    // yields the channels of `current`.
    if (edited.channels != base.channels) {
        QStringList channels;
        for (const QString &key : current.channels) {
            if (!(base.channels.contains(key) && !edited.channels.contains(key)))
                channels << key;
        }
        for (const QString &key : edited.channels) {
            if (!base.channels.contains(key) && !channels.contains(key))
                channels << key;
        }
        out.channels = channels;
    }
    return out;
}

// A field is named only when both copies left the base and disagree: base "A" with "B" and "C"
// clashes, "B" and "B" does not. Channels are not checked because mergeForm settles them key by
// key.
QStringList clashes(const WarehouseForm &base, const WarehouseForm &edited, const WarehouseForm &current)
{
    QStringList out;
    const auto check = [&](bool mine, bool theirs, bool differ, const char *label) {
        if (mine && theirs && differ)
            out << QString::fromUtf8(label);
    };
    check(edited.name != base.name, current.name != base.name, edited.name != current.name, "Tên kho");
    check(edited.code != base.code, current.code != base.code, edited.code != current.code, "Mã kho");
    check(edited.type != base.type, current.type != base.type, edited.type != current.type, "Loại kho");
    check(edited.sort != base.sort, current.sort != base.sort, edited.sort != current.sort, "Sắp xếp");
    check(edited.active != base.active, current.active != base.active, edited.active != current.active, "Trạng thái");
    return out;
}

QStringList defaultChannels(const QString &type)
{
    if (type == QLatin1String("kitchen"))
        return {QStringLiteral("ipad"), QStringLiteral("pos")};
    return {QStringLiteral("retail")};
}

// The list is taken by value, so the caller's own stays as it was. Clearing the last channel is
// allowed and leaves an empty list.
QStringList toggledChannel(QStringList channels, const QString &key)
{
    if (channels.contains(key))
        channels.removeAll(key);
    else
        channels << key;
    return channels;
}

Json warehouseBody(const WarehouseForm &form, const QString &pin)
{
    Json body = Json::object();
    body["name"] = sstr(form.name.trimmed());
    body["code"] = sstr(form.code.trimmed());
    body["type"] = sstr(form.type == QLatin1String("kitchen") ? form.type : QStringLiteral("retail"));
    body["active"] = form.active;
    Json channels = Json::array();
    for (const QString &key : form.channels)
        channels.push_back(sstr(key));
    body["sales_channels"] = std::move(channels);
    body["security_pin"] = sstr(pin);
    // " 7 " sends 7 and "2.5" sends 0, while a blank field leaves the key out.
    const QString sort = form.sort.trimmed();
    if (!sort.isEmpty()) {
        bool ok = false;
        const qint64 n = sort.toLongLong(&ok);
        body["sort"] = ok ? std::int64_t(n) : std::int64_t(0);
    }
    // A form without a version is a create, so the key is absent rather than null.
    if (!form.version.is_null())
        body["version"] = form.version;
    return body;
}

// Only the keys in the body are compared: a body without `sort` matches whatever sort the record
// holds, but one with `sort` fails against a record that has none. Channels are compared in their
// order.
bool alreadySaved(const Json &body, const Json &record)
{
    if (!record.is_object())
        return false;
    const Json held = warehouseBody(formOf(record), QString());
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() == "security_pin" || it.key() == "version")
            continue;
        if (!held.contains(it.key()) || held[it.key()] != it.value())
            return false;
    }
    return true;
}

// Gives sync on, and for both sections an empty warehouse id and the book "default".
Json defaultRetailConfig()
{
    return normalizeRetailConfig(Json::object());
}

// Builds a new object, so other stored keys do not survive. An empty book id becomes "default",
// while an empty warehouse id stays empty.
Json normalizeRetailConfig(const Json &stored)
{
    const auto section = [&](const char *key) {
        const Json &s = at(stored, key);
        Json out = Json::object();
        out["warehouse_id"] = sstr(s.is_object() ? asText(at(s, "warehouse_id")) : QString());
        const QString book = s.is_object() ? asText(at(s, "price_book_id")) : QString();
        out["price_book_id"] = sstr(book.isEmpty() ? QStringLiteral("default") : book);
        return out;
    };
    const Json &sync = at(stored, "sync");
    Json out = Json::object();
    // Only a real boolean false turns sync off; a missing value, null, 0 or the text "false" reads
    // as on.
    out["sync"] = !(sync.is_boolean() && !sync.get<bool>());
    out["standalone"] = section("standalone");
    out["fnb"] = section("fnb");
    return out;
}

bool bookInactive(const Json &book)
{
    return asText(at(book, "status")) == QLatin1String("inactive");
}

// Takes a number or a text holding one and cuts off the fraction, so 12.9 gives 12; text that is
// no number gives 0.
int bookItemCount(const Json &book)
{
    const Json &count = at(book, "item_count");
    if (count.is_number())
        return int(count.get<double>());
    if (const auto n = parseNumberText(asText(count).trimmed()))
        return int(n->toDouble());
    return 0;
}

QString withoutException(QString message)
{
    // 11 is the length of the prefix with its trailing space. It is removed once, and only at the
    // very start.
    if (message.startsWith(QStringLiteral("Exception: ")))
        message.remove(0, 11);
    return message;
}

} // namespace WarehouseSettingsRules
