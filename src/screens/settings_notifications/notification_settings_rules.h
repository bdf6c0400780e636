#pragma once
// What the notification settings read and write: the sound catalogue, `notification_sound_config`
// (master switch, volume, the five events) and `notification_routing_config` (which roles receive
// each category of notice, and per-staff overrides). The app settings may hold any JSON under these
// keys, written by older clients or by hand, so every reader here is tolerant and the writers always
// produce the whole, clean form.
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace NotificationRules {

// ---- sounds

struct SoundEvent {
    QString key;
    QString label;        // Vietnamese, through t() when shown
    QString defaultSound; // a sound id
};
// The five events in display order.
const QList<SoundEvent> &soundEvents();

struct CatalogueSound {
    QString id;   // "" when the entry had none
    QString name; // untranslated
};
// Where the catalogue ships inside the application.
inline const QString kCataloguePath = QStringLiteral(":/assets/brand/sounds/notifications/catalog.json");
// The five default sounds in event order, each named after itself.
QList<CatalogueSound> builtInCatalogue();
// {"sounds": [{"id", "name"}, ...]}; entries that are not objects are skipped. Anything unusable, or
// no entry at all, gives the built-in list.
QList<CatalogueSound> catalogueFrom(const QByteArray &bytes);
// Reads the file (blocking: call off the UI thread); never fails.
QList<CatalogueSound> readCatalogueFile(const QString &path);
bool catalogueHas(const QList<CatalogueSound> &catalogue, const QString &id);
// The untranslated name of the sound in the catalogue, else the id itself.
QString soundName(const QList<CatalogueSound> &catalogue, const QString &id);

struct EventSetting {
    bool enabled = true;
    QString sound;
};

struct SoundConfig {
    bool enabled = true;
    double volume = 1.0;
    // Every one of the five events, keyed by event key.
    QHash<QString, EventSetting> events;

    static SoundConfig read(const Json &config, const QList<CatalogueSound> &catalogue);
    // {"enabled", "volume" (two decimals), "events": all five in display order}.
    Json toJson() const;
    // The entry of an event, or its default when missing.
    EventSetting eventOf(const QString &key) const;
};

// Absent or null: true; else only true, 1 and "1".
bool switchOn(const Json &value);
// A number clamped to 0..1; anything else (a text too) 1.
double readVolume(const Json &value);
// Written with two decimals and read back as a number: 0.666 gives 0.67.
double savedVolume(double volume);
// The sound an event plays once loaded: the stored one when the catalogue has it, else the event's
// default when the catalogue has that, else the catalogue's first sound.
QString resolvedSound(const QString &stored, const QString &defaultSound, const QList<CatalogueSound> &catalogue);

// ---- routing

struct NoticeCategory {
    QString key;
    QString label; // Vietnamese, through t() when shown
};
const QList<NoticeCategory> &noticeCategories();

struct NoticeRole {
    QString key;
    QString label;
    bool translated; // "Kho" and "Admin" are shown as they stand
};
const QList<NoticeRole> &noticeRoles();
// The column label of a listed role (translated where it is), any other key unchanged, "—" for none.
QString roleLabelOf(const QString &role);
// The roles of a category that has no stored list, sorted.
QStringList defaultRoles(const QString &category);
// "1" and 0 and their kin: true/false, 1/"1", 0/"0"; anything else none.
std::optional<bool> overrideValue(const Json &value);

enum class OverrideState { Inherit, On, Off };
QString overrideStateKey(OverrideState state); // "inherit", "on", "off"
// Anything but "on" and "off" is "inherit".
OverrideState overrideStateOf(const QString &key);

struct Routing {
    // The four categories only; a role set may hold keys no column shows.
    std::map<QString, QSet<QString>> roles;
    // User key -> category -> always (true) or never (false); users in the order first met.
    QStringList overrideUsers;
    QHash<QString, QHash<QString, bool>> overrides;

    static Routing read(const Json &config);
    // {"roles": the four categories, each sorted; "overrides": users with at least one}.
    Json toJson() const;

    bool roleHas(const QString &category, const QString &role) const;
    void toggleRole(const QString &category, const QString &role, bool on);
    std::optional<bool> overrideOf(const QString &user, const QString &category) const;
    OverrideState overrideState(const QString &user, const QString &category) const;
    void setOverride(const QString &user, const QString &category, OverrideState state);
    bool effective(const QString &user, const QString &role, const QString &category) const;
    int overrideCount(const QString &user) const;
    int usersWithOverrides() const { return int(overrideUsers.size()); }
};

// ---- staff

struct StaffMember {
    QString key; // id, else username
    QString name;
    QString username;
    QString role;
    QString displayName() const { return name.isEmpty() ? username : name; }
};
// Object entries of the user list only.
QList<StaffMember> staffFrom(const Json &users);
// The badge letter: the display name's first character in upper case, "?" without one.
QString initialOf(const QString &displayName);
// Folded (accents, case, blanks) search in the name and the user name; an empty search keeps all.
bool staffMatches(const StaffMember &member, const QString &search);

} // namespace NotificationRules
