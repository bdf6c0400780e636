#pragma once
// The rules of the staff section that need no view: reading accounts, roles and the permission
// catalog, the role a form opens on, the permission groups and labels, the account body a save sends,
// and the avatar file checks.
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace StaffRules {

using PermSet = QSet<QString>;
using RolePermMap = QHash<QString, PermSet>;

inline constexpr qint64 kAvatarMaxBytes = 20LL * 1024 * 1024;

// asText of a map's "key"; "" when absent or not a map.
QString entryKey(const Json &entry);
// A list's elements as texts, empty ones dropped; anything but a list gives nothing.
QStringList stringList(const Json &value);
// The map entries of a list, each copied; anything but a list gives nothing.
QList<Json> mapEntries(const Json &value);
// Role key -> its default permission keys. A later entry of a key replaces an earlier one; entries
// without a key are skipped.
RolePermMap rolePermMap(const Json &roles);
// "owner" is "Admin"; the four built-in roles are translated; any other key is shown as it is.
QString roleLabel(const QString &key);
// The same, a role the store made shown with the label the roles list gives it.
QString roleLabel(const QString &key, const QList<Json> &roles);
// A role's own label, else its key.
QString roleCardLabel(const Json &role);
// Only the boolean true marks a role as the store's own (deletable) role.
bool isCustomRole(const Json &role);
// The role keys of the list, in order, empty ones dropped.
QStringList roleKeys(const QList<Json> &roles);

struct RoleChoice {
    QString key;
    QString label;
};
// What the role drop-down offers: every role of the list, and the account's stored role when the
// list lacks it, so that opening and saving an account never changes its role unasked.
QList<RoleChoice> roleChoices(const QList<Json> &roles, const QString &storedRole);
// The role a form opens on: the stored role (kept even when the list lacks it); a new account (or one
// without a role) gets "cashier" when the list has it or is empty, else the first role.
QString initialRole(const QStringList &roleKeys, const QString &storedRole);
// Every non-empty key of the catalog, in its order.
QStringList catalogKeys(const QList<Json> &catalog);
// The owner holds every catalog key; else the account's own keys when it has any; else the role's
// defaults.
PermSet initialPerms(const std::optional<Json> &account, const QString &role, const QList<Json> &catalog,
                     const RolePermMap &rolePerms);
// Ascending by code unit.
QStringList sorted(const PermSet &perms);

// Reading "active" for the form: a value readers elsewhere take as false but that is not plainly
// false (the text "true", "yes") is not understood, and a save then keeps what the server has.
enum class ActiveRead { On, Off, Unknown };
ActiveRead readActive(const Json &value);

// A new account's PIN: exactly four decimal digits (after trimming).
bool newPinValid(const QString &pin);

struct UserDraft {
    QString name;      // trimmed
    QString username;  // trimmed
    QString pin;       // trimmed; "" keeps the stored one
    QString avatar;
    QString role;
    QString lang;
    std::optional<bool> active; // none: not sent, the server keeps its value
    PermSet perms;
};
// The body of a create or update, in the server's key order; `pin` only when given.
Json userBody(const UserDraft &draft, const QList<Json> &catalog, const QString &securityPin);

// Whether an account read back holds what a save sent (the PINs aside): after a lost reply it tells a
// save that happened from one that did not.
bool accountHolds(const Json &account, const Json &sent);
// The account of a list with this id (or, for a new one, this sign-in name).
std::optional<Json> findAccount(const Json &users, const QString &id, const QString &username);

// One permission group with its entries ({key, label} maps of the catalog), in order.
struct PermissionGroup {
    QString label; // Vietnamese source text
    QList<Json> entries;
};
// The catalog by the fixed groups, report.* in "Báo cáo", everything else sorted into "Khác"; empty
// groups left out.
QList<PermissionGroup> groupCatalog(const QList<Json> &catalog);

// Another person's change kept: the set read now (`fresh`) with what this person added to and took
// from the set he opened.
PermSet mergePerms(const PermSet &opened, const PermSet &edited, const PermSet &fresh);
// An account edit laid onto the account as the server holds it now: a field the person left as he
// opened it takes the fresh value ("active" is then left out, the server keeps its own); the rights
// merge as above, unless he changed the role (its defaults replace them).
UserDraft mergeDraft(const UserDraft &opened, const UserDraft &edited, const Json &fresh);
// The built-in label of a key (Vietnamese source text), else the entry's label, else the key.
QString permissionLabel(const Json &entry);

// The part of a path after its last "/" or "\".
QString fileNameOf(const QString &path);
// The image type of a file by its lower-cased ending; "image/jpeg" for anything else.
QString mimeForFileName(const QString &fileName);
// A relative avatar reference joined to the server; web addresses unchanged; "" stays "".
QString assetUrl(const QString &reference, const QString &baseUrl);
// First character upper-cased, "?" for an empty name.
QString avatarLetter(const QString &name);

// A failure's text as the panel shows it: a leading "Exception: " removed.
QString failureText(const QString &message);

} // namespace StaffRules
