/*
 * Converts stored settings JSON into typed sound and routing configurations and back, and reads
 * the sound catalogue and the staff list. Missing or malformed parts fall back to defaults or are
 * skipped. soundEvents() and noticeCategories() decide which keys are read and written, so other
 * event or category keys disappear in a round trip. toJson() sorts roles and rounds the volume, so
 * that equal settings give equal JSON and callers can compare it directly. Routing holds overrides
 * in a hash plus an ordered user list, and the two must change together.
 */
#include "notification_settings_rules.h"

#include "l10n.h"
#include "utils/json_read.h"
#include "utils/search.h"
#include "utils/settings_value_utils.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace NotificationRules {

namespace {

// Yields a null value for a missing key and for anything that is not an object, so lookups can be
// chained without checks in between. The result refers into `object`, so do not pass a temporary
// and keep the reference.
const Json &notifyMember(const Json &object, const char *key)
{
    // Static because a reference to it is returned.
    static const Json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

} // namespace

const QList<SoundEvent> &soundEvents()
{
    // The order here is the order of the rows on screen. The third value is the default sound,
    // which also feeds builtInCatalogue().
    static const QList<SoundEvent> events = {
        {QStringLiteral("online_order"), QStringLiteral("Đơn hàng online mới"), QStringLiteral("Doorbell")},
        {QStringLiteral("table_order"), QStringLiteral("Khách tự gọi món (iPad)"), QStringLiteral("Information_Bell")},
        {QStringLiteral("staff_call"), QStringLiteral("Khách gọi nhân viên"), QStringLiteral("Alarmed")},
        {QStringLiteral("payment"), QStringLiteral("Thanh toán thành công"), QStringLiteral("Glass")},
        {QStringLiteral("kds_new_order"), QStringLiteral("Món mới lên màn hình bếp (KDS)"), QStringLiteral("Beeper")},
    };
    return events;
}

// Holds the default sound of each event, with the id doubling as the name, so resolvedSound() can
// find every default even without a catalogue file.
QList<CatalogueSound> builtInCatalogue()
{
    QList<CatalogueSound> out;
    for (const SoundEvent &e : soundEvents())
        out.append({e.defaultSound, e.defaultSound});
    return out;
}

QList<CatalogueSound> catalogueFrom(const QByteArray &bytes)
{
    // With exceptions turned off, bad input gives a discarded value instead of a throw. That is
    // not an object, so the lookup below finds nothing and the built-in catalogue is returned.
    const Json doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    const Json &sounds = notifyMember(doc, "sounds");
    QList<CatalogueSound> out;
    if (sounds.is_array()) {
        for (const Json &entry : sounds) {
            if (!entry.is_object())
                continue;
            out.append({asText(notifyMember(entry, "id")), asText(notifyMember(entry, "name"))});
        }
    }
    // An empty list is treated like an unreadable one, so callers get at least the built-in
    // sounds.
    return out.isEmpty() ? builtInCatalogue() : out;
}

// Does not report errors: a file that cannot be opened gives the built-in catalogue. One longer
// than 1 MiB is cut there, and JSON cut in the middle fails to parse and ends at the same
// fallback.
QList<CatalogueSound> readCatalogueFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return builtInCatalogue();
    // A catalogue is a few lines; a huge file is not one.
    return catalogueFrom(file.read(1024 * 1024));
}

bool catalogueHas(const QList<CatalogueSound> &catalogue, const QString &id)
{
    return std::any_of(catalogue.begin(), catalogue.end(), [&](const CatalogueSound &s) { return s.id == id; });
}

// Falls back to the id twice: for an entry without a name and for an id the catalogue does not
// have.
QString soundName(const QList<CatalogueSound> &catalogue, const QString &id)
{
    for (const CatalogueSound &s : catalogue) {
        if (s.id == id)
            return s.name.isEmpty() ? s.id : s.name;
    }
    return id;
}

// An absent switch means on, so an entry such as {"sound": "Glass"} describes an enabled event.
bool switchOn(const Json &value) { return value.is_null() || asFlag(value); }

// Anything but a number means full volume, even the string "0.5". Numbers are clamped: 1.7 gives
// 1.0 and -2 gives 0.0.
double readVolume(const Json &value)
{
    if (!value.is_number())
        return 1.0;
    const double v = value.get<double>();
    return std::isnan(v) ? 1.0 : std::clamp(v, 0.0, 1.0);
}

// Rounds to two decimals, so 0.8049 is written as 0.8. Tiny slider movements therefore do not show
// up as a difference between two saved bodies.
double savedVolume(double volume)
{
    const double clamped = std::isnan(volume) ? 1.0 : std::clamp(volume, 0.0, 1.0);
    return QString::number(clamped, 'f', 2).toDouble();
}

// Tries the stored sound, then the event's default, then the first of the catalogue. A stored
// "Chime" that the catalogue lacks becomes "Glass" for the payment event if "Glass" is there. An
// empty catalogue gives an empty id.
QString resolvedSound(const QString &stored, const QString &defaultSound, const QList<CatalogueSound> &catalogue)
{
    const QString wanted = stored.isEmpty() ? defaultSound : stored;
    if (catalogueHas(catalogue, wanted))
        return wanted;
    if (catalogueHas(catalogue, defaultSound))
        return defaultSound;
    return catalogue.isEmpty() ? QString() : catalogue.first().id;
}

// The result has an entry for each known event. Sounds are resolved against the given catalogue,
// so it must be loaded first: an empty one would blank every sound.
SoundConfig SoundConfig::read(const Json &config, const QList<CatalogueSound> &catalogue)
{
    SoundConfig out;
    out.enabled = switchOn(notifyMember(config, "enabled"));
    out.volume = readVolume(notifyMember(config, "volume"));
    const Json &events = notifyMember(config, "events");
    for (const SoundEvent &e : soundEvents()) {
        const Json &entry = notifyMember(events, sstr(e.key).c_str());
        EventSetting setting;
        setting.enabled = switchOn(notifyMember(entry, "enabled"));
        setting.sound = resolvedSound(asText(notifyMember(entry, "sound")), e.defaultSound, catalogue);
        out.events.insert(e.key, setting);
    }
    return out;
}

// An event without an entry counts as enabled with its default sound; a key that is no event gives
// a default-constructed setting.
EventSetting SoundConfig::eventOf(const QString &key) const
{
    if (const auto it = events.constFind(key); it != events.constEnd())
        return *it;
    for (const SoundEvent &e : soundEvents()) {
        if (e.key == key)
            return {true, e.defaultSound};
    }
    return {};
}

Json SoundConfig::toJson() const
{
    Json eventsJson = Json::object();
    // Walks the fixed event list rather than the stored map, so events without an entry are
    // written with their defaults and unknown keys are left out.
    for (const SoundEvent &e : soundEvents()) {
        const EventSetting setting = eventOf(e.key);
        Json entry = Json::object();
        entry["enabled"] = setting.enabled;
        entry["sound"] = sstr(setting.sound);
        eventsJson[sstr(e.key)] = std::move(entry);
    }
    Json out = Json::object();
    out["enabled"] = enabled;
    out["volume"] = savedVolume(volume);
    out["events"] = std::move(eventsJson);
    return out;
}

// ---- routing

const QList<NoticeCategory> &noticeCategories()
{
    // A category added here also needs a case in defaultRoles(), or it starts with no roles at
    // all.
    static const QList<NoticeCategory> categories = {
        {QStringLiteral("fnb_order"), QStringLiteral("Đơn F&B tại bàn / POS")},
        {QStringLiteral("online_order"), QStringLiteral("Đơn hàng online")},
        {QStringLiteral("inventory"), QStringLiteral("Kho / Tồn thấp")},
        {QStringLiteral("invoice"), QStringLiteral("Hóa đơn & Thanh toán")},
    };
    return categories;
}

const QList<NoticeRole> &noticeRoles()
{
    // The order gives the first matrix columns. The flag says whether the label goes through t();
    // "Kho" and "Admin" are shown as they stand.
    static const QList<NoticeRole> roles = {
        {QStringLiteral("cashier"), QStringLiteral("Thu ngân"), true},
        {QStringLiteral("kitchen"), QStringLiteral("Bếp"), true},
        {QStringLiteral("warehouse"), QStringLiteral("Kho"), false},
        {QStringLiteral("manager"), QStringLiteral("Quản lý"), true},
        {QStringLiteral("owner"), QStringLiteral("Admin"), false},
    };
    return roles;
}

// "admin" and "waiter" have labels here but are not in noticeRoles(), so they get a column only
// when staff or the stored routing use them. A role known nowhere is shown by its key, an empty
// one as a dash.
QString roleLabelOf(const QString &role)
{
    if (role.isEmpty())
        return QStringLiteral("—");
    for (const NoticeRole &r : noticeRoles()) {
        if (r.key == role)
            return r.translated ? t(r.label) : r.label;
    }
    if (role == QLatin1String("admin"))
        return t(QStringLiteral("Quản trị"));
    if (role == QLatin1String("waiter"))
        return t(QStringLiteral("Phục vụ"));
    return role;
}

// Applies only where no list is stored for the category; a stored list, even an empty one,
// replaces it.
QStringList defaultRoles(const QString &category)
{
    if (category == QLatin1String("fnb_order"))
        return {QStringLiteral("cashier"), QStringLiteral("kitchen"), QStringLiteral("manager"), QStringLiteral("owner")};
    if (category == QLatin1String("online_order") || category == QLatin1String("invoice"))
        return {QStringLiteral("cashier"), QStringLiteral("manager"), QStringLiteral("owner")};
    if (category == QLatin1String("inventory"))
        return {QStringLiteral("manager"), QStringLiteral("owner"), QStringLiteral("warehouse")};
    return {};
}

// Accepts true, 1 and "1" as on, and false, 0 and "0" as off. Everything else, such as 2 or
// "true", gives no value, and the category then follows the role.
std::optional<bool> overrideValue(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number()) {
        const double n = value.get<double>();
        if (n == 1)
            return true;
        if (n == 0)
            return false;
        return std::nullopt;
    }
    if (value.is_string()) {
        const std::string &s = value.get_ref<const std::string &>();
        if (s == "1")
            return true;
        if (s == "0")
            return false;
    }
    return std::nullopt;
}

QString overrideStateKey(OverrideState state)
{
    switch (state) {
    case OverrideState::On:
        return QStringLiteral("on");
    case OverrideState::Off:
        return QStringLiteral("off");
    case OverrideState::Inherit:
        break;
    }
    return QStringLiteral("inherit");
}

// The reverse of overrideStateKey(); an unknown key means Inherit, never On or Off.
OverrideState overrideStateOf(const QString &key)
{
    if (key == QLatin1String("on"))
        return OverrideState::On;
    if (key == QLatin1String("off"))
        return OverrideState::Off;
    return OverrideState::Inherit;
}

Routing Routing::read(const Json &config)
{
    Routing out;
    const Json &roles = notifyMember(config, "roles");
    for (const NoticeCategory &c : noticeCategories()) {
        const Json &list = notifyMember(roles, sstr(c.key).c_str());
        QSet<QString> set;
        // An empty array is a choice and stays empty, so no role receives the category. Only a
        // value that is not an array brings in the defaults.
        if (list.is_array()) {
            for (const Json &role : list) {
                const QString key = asText(role);
                if (!key.isEmpty())
                    set.insert(key);
            }
        } else {
            const QStringList defaults = defaultRoles(c.key);
            set = QSet<QString>(defaults.begin(), defaults.end());
        }
        out.roles[c.key] = std::move(set);
    }
    const Json &overrides = notifyMember(config, "overrides");
    if (overrides.is_object()) {
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            if (!it.value().is_object())
                continue;
            QHash<QString, bool> map;
            for (const NoticeCategory &c : noticeCategories()) {
                if (const auto v = overrideValue(notifyMember(it.value(), sstr(c.key).c_str())))
                    map.insert(c.key, *v);
            }
            const QString user = QString::fromStdString(it.key());
            // Users without a usable override are left out, and none is listed twice. This sets up
            // the rule that overrideUsers names exactly the users that have an entry in overrides.
            if (map.isEmpty() || out.overrides.contains(user))
                continue;
            out.overrideUsers.append(user);
            out.overrides.insert(user, map);
        }
    }
    return out;
}

Json Routing::toJson() const
{
    Json rolesJson = Json::object();
    for (const NoticeCategory &c : noticeCategories()) {
        QStringList list;
        if (const auto it = roles.find(c.key); it != roles.end())
            list = QStringList(it->second.begin(), it->second.end());
        // The set's order is not stable, so without sorting, the same roles could produce
        // different arrays and look like an unsaved change.
        list.sort();
        Json array = Json::array();
        for (const QString &role : list)
            array.push_back(sstr(role));
        rolesJson[sstr(c.key)] = std::move(array);
    }
    Json overridesJson = Json::object();
    for (const QString &user : overrideUsers) {
        const QHash<QString, bool> map = overrides.value(user);
        if (map.isEmpty())
            continue;
        Json entry = Json::object();
        for (const NoticeCategory &c : noticeCategories()) {
            // Only categories with an override are written; a missing one means the user follows
            // the role.
            if (const auto it = map.constFind(c.key); it != map.constEnd())
                entry[sstr(c.key)] = *it;
        }
        overridesJson[sstr(user)] = std::move(entry);
    }
    Json out = Json::object();
    out["roles"] = std::move(rolesJson);
    out["overrides"] = std::move(overridesJson);
    return out;
}

bool Routing::roleHas(const QString &category, const QString &role) const
{
    // Uses find() because operator[] would add an entry and is not available on a const map; an
    // unknown category simply has no roles.
    const auto it = roles.find(category);
    return it != roles.end() && it->second.contains(role);
}

void Routing::toggleRole(const QString &category, const QString &role, bool on)
{
    // Creates an empty set if the category has none yet.
    QSet<QString> &set = roles[category];
    if (on)
        set.insert(role);
    else
        set.remove(role);
}

// The empty result means "no override" and must be kept apart from false, which means "does not
// receive".
std::optional<bool> Routing::overrideOf(const QString &user, const QString &category) const
{
    const auto u = overrides.constFind(user);
    if (u == overrides.constEnd())
        return std::nullopt;
    const auto c = u->constFind(category);
    if (c == u->constEnd())
        return std::nullopt;
    return *c;
}

OverrideState Routing::overrideState(const QString &user, const QString &category) const
{
    const auto v = overrideOf(user, category);
    if (!v)
        return OverrideState::Inherit;
    return *v ? OverrideState::On : OverrideState::Off;
}

void Routing::setOverride(const QString &user, const QString &category, OverrideState state)
{
    // Inherit is stored as the absence of an entry, so choosing it removes the override.
    if (state == OverrideState::Inherit) {
        auto u = overrides.find(user);
        if (u == overrides.end())
            return;
        u->remove(category);
        // When the last override goes, the user leaves both containers. With overrides for
        // "invoice" and "inventory", the first removal keeps the user and the second drops them,
        // so an emptied user is no longer listed.
        if (u->isEmpty()) {
            overrides.erase(u);
            overrideUsers.removeAll(user);
        }
        return;
    }
    // Tested before the insertion below, because overrides[user] creates the entry and the user
    // would then never be added to the list.
    if (!overrides.contains(user))
        overrideUsers.append(user);
    overrides[user].insert(category, state == OverrideState::On);
}

// An override beats the role in both directions. By default a cashier gets no "inventory" notices,
// but does with an override set to on; an owner gets them, unless the override is off.
bool Routing::effective(const QString &user, const QString &role, const QString &category) const
{
    if (const auto v = overrideOf(user, category))
        return *v;
    return roleHas(category, role);
}

// value() gives an empty map for an unknown user, so the count is 0 and no entry is created.
int Routing::overrideCount(const QString &user) const { return int(overrides.value(user).size()); }

// ---- staff

QList<StaffMember> staffFrom(const Json &users)
{
    QList<StaffMember> out;
    // A response that is not an array gives an empty staff list, not an error; entries that are
    // not objects are skipped below.
    if (!users.is_array())
        return out;
    for (const Json &u : users) {
        if (!u.is_object())
            continue;
        StaffMember m;
        m.name = asText(notifyMember(u, "name"));
        m.username = asText(notifyMember(u, "username"));
        m.role = asText(notifyMember(u, "role"));
        const QString id = asText(notifyMember(u, "id"));
        // This key identifies the person in the overrides and in the expanded set. The username
        // stands in only when there is no id.
        m.key = id.isEmpty() ? m.username : id;
        out.append(m);
    }
    return out;
}

// "an" gives "A", and an empty name gives "?" so that the tile still shows a character.
QString initialOf(const QString &displayName)
{
    if (displayName.isEmpty())
        return QStringLiteral("?");
    // A character outside the basic plane is two units; keep it whole.
    const qsizetype n = displayName.at(0).isHighSurrogate() && displayName.size() > 1 ? 2 : 1;
    return displayName.left(n).toUpper();
}

// Search text and names are folded the same way before comparing, and a match anywhere in the name
// or username is enough. Text that folds to nothing matches everybody.
bool staffMatches(const StaffMember &member, const QString &search)
{
    const QString needle = foldSearch(search);
    if (needle.isEmpty())
        return true;
    return foldSearch(member.name).contains(needle) || foldSearch(member.username).contains(needle);
}

} // namespace NotificationRules
