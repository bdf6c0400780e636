/*
 * Reads the accounts, the permission catalog and the roles from the server, and runs the commands
 * that change them. The lists are filled in load() alone; a command waits for its sheet or PIN
 * prompt, and after a successful change calls reload() instead of editing the lists in place.
 * Loading, sheets and changes each have their own request slot, and a coroutine tests its ticket
 * after a wait before it touches members again. When a delete or role request gets no answer, the
 * server is read once more to find out whether the change took place.
 */
#include "users_panel_state.h"

#include "api_client.h"
#include "l10n.h"
#include "role_permission_dialog_state.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "user_form_dialog_state.h"
#include "utils/settings_value_utils.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QVariantMap>

#include <algorithm>

namespace {
// Gives an empty string for a value that is not an object or lacks the key, so at() is reached
// only for a key that exists.
QString usersPanelText(const Json &map, const char *key)
{
    return map.is_object() && map.contains(key) ? asText(map.at(key)) : QString();
}
} // namespace

UsersPanelState::UsersPanelState(ApiService &api, AppShell &shell, AuthProvider *session, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell), m_session(session), m_users(new StaffUserListModel(this))
{
    // Starts as loading because the lists stay empty until load() has run.
    setLoading(true);
}

QVariantList UsersPanelState::roleCards() const
{
    QVariantList out;
    for (const Json &role : m_roles) {
        const QString key = StaffRules::entryKey(role);
        const bool owner = key == QLatin1String("owner");
        // A role with no entry in m_rolePerms yields an empty list and so reads "0 quyền". A
        // cashier with sell, pay and discount reads "3 quyền", while the owner reads "Toàn quyền"
        // even with an empty list.
        const qsizetype count = m_rolePerms.value(key).size();
        // A role holding "*" holds every right, not one.
        const bool all = owner || m_rolePerms.value(key).contains(QStringLiteral("*"));
        // Translated whole: English needs the singular for one.
        const QString summary = all ? t(QStringLiteral("Toàn quyền"))
                                : count == 1 ? t(QStringLiteral("1 quyền"))
                                             : t(QStringLiteral("%1 quyền")).arg(count);
        out.append(QVariantMap{
            {QStringLiteral("key"), key},
            {QStringLiteral("label"), StaffRules::roleCardLabel(role)},
            {QStringLiteral("custom"), StaffRules::isCustomRole(role)},
            {QStringLiteral("summary"), summary},
            {QStringLiteral("actionText"), owner ? t(QStringLiteral("Xem")) : t(QStringLiteral("Sửa"))},
        });
    }
    return out;
}

QCoro::Task<> UsersPanelState::load()
{
    const auto ticket = begin(m_loadSlot);
    setLoading(true);
    clearError();
    ApiServiceSettingsApi &settings = m_api.settings();
    Json users;
    // Both replies are kept in locals until the two reads have succeeded, so new accounts are not
    // shown beside old roles when the second read fails.
    Json permissions;
    QString failure;
    bool failed = false;
    try {
        auto readUsers = settings.getSettingsUsers();
        users = co_await readUsers;
        if (!ticket)
            co_return;
        auto readPermissions = settings.getPermissions();
        permissions = co_await readPermissions;
    } catch (const ApiException &e) {
        failed = true;
        failure = e.message;
    }
    // Reached after success and failure alike: an outdated load must neither show its error nor
    // end the loading state.
    if (!ticket)
        co_return;
    if (failed) {
        // The previous lists stay as they were.
        setError(StaffRules::failureText(failure));
        setLoading(false);
        co_return;
    }
    // A reply without "catalog" or "roles" passes on a null value, since at() needs the key to be
    // there.
    m_catalog = StaffRules::mapEntries(permissions.contains("catalog") ? permissions.at("catalog") : Json());
    const Json roles = permissions.contains("roles") ? permissions.at("roles") : Json();
    m_roles = StaffRules::mapEntries(roles);
    m_rolePerms = StaffRules::rolePermMap(roles);
    // m_roles has to be replaced before this call, which hands the roles to the model along with
    // the accounts.
    m_users->replaceAll(StaffRules::mapEntries(users), m_api.baseUrl(), m_roles);
    // One signal serves both hasUsers and roleCards, so it is sent once all the lists are in
    // place.
    emit dataChanged();
    setLoading(false);
}

void UsersPanelState::addUser()
{
    if (isOpen())
        launch(openForm(std::nullopt));
}

void UsersPanelState::editUser(int row)
{
    if (const std::optional<Json> account = m_users->account(row); account && isOpen())
        launch(openForm(account));
}

void UsersPanelState::deleteUser(int row)
{
    const std::optional<Json> account = m_users->account(row);
    // The owner account cannot be deleted from here, and a second delete is ignored while a change
    // is under way.
    if (!account || m_busy || !isOpen() || usersPanelText(*account, "role") == QLatin1String("owner"))
        return;
    // The account itself is handed over, not its row: a reload during the PIN prompt may move the
    // rows, but the id still names the same person.
    launch(removeUser(*account));
}

void UsersPanelState::editRole(const QString &key)
{
    // The owner role has no editor; a press gets a message instead.
    if (key == QLatin1String("owner")) {
        toast(t(QStringLiteral("Admin luôn có toàn quyền, không cần chỉnh.")), false);
        return;
    }
    if (!key.isEmpty() && isOpen())
        launch(openRoleEditor(key));
}

void UsersPanelState::createRole()
{
    if (!m_busy && isOpen())
        launch(addRole());
}

void UsersPanelState::deleteRole(const QString &key, const QString &label)
{
    // Whether the role is custom is looked up in the loaded list, not taken from the caller. The
    // label serves only the prompt's text.
    const bool custom = std::any_of(m_roles.cbegin(), m_roles.cend(), [&](const Json &role) {
        return StaffRules::entryKey(role) == key && StaffRules::isCustomRole(role);
    });
    if (custom && !m_busy && isOpen())
        launch(removeRole(key, label));
}

void UsersPanelState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void UsersPanelState::toast(const QString &text, bool error) { m_shell.messenger().toast(text, error); }

QCoro::Task<> UsersPanelState::openForm(std::optional<Json> account)
{
    const auto ticket = begin(m_formSlot);
    UserFormInput input;
    // The sheet gets copies of the lists, so a reload while it is open does not change them under
    // it.
    input.account = std::move(account);
    input.catalog = m_catalog;
    input.rolePerms = m_rolePerms;
    input.roles = m_roles;
    auto asked = m_shell.dialogs().ask(UserFormDialogState::request(m_api, m_shell, m_session.data(), std::move(input)));
    const std::optional<bool> saved = co_await asked;
    // No answer and an answer of false are treated alike: nothing was saved, so no reload is
    // needed.
    if (ticket && saved && *saved)
        reload();
}

// True reads the permissions, false the accounts, and the raw reply is returned. A failed read
// gives no value, which leaves the caller's first failure standing. The caller tests its own
// ticket afterwards, as this coroutine holds none.
QCoro::Task<std::optional<Json>> UsersPanelState::readBack(bool permissions)
{
    ApiServiceSettingsApi &settings = m_api.settings();
    try {
        if (permissions) {
            auto read = settings.getPermissions();
            Json reply = co_await read;
            co_return reply;
        }
        auto read = settings.getSettingsUsers();
        Json reply = co_await read;
        co_return reply;
    } catch (const ApiException &) {
    }
    co_return std::nullopt;
}

// The account is taken by value so that it lives in the coroutine through every wait.
QCoro::Task<> UsersPanelState::removeUser(Json account)
{
    const auto ticket = begin(m_changeSlot);
    // Set before the PIN prompt, so no other delete or role change can start while the prompt is
    // open.
    setBusy(true);
    const QString id = usersPanelText(account, "id");
    const QString message =
        t(QStringLiteral("Xóa nhân viên")) + QStringLiteral(" \"") + usersPanelText(account, "name") + QStringLiteral("\".");
    auto asked = requestManagerPin(m_shell, message);
    const std::optional<QString> pin = co_await asked;
    if (!ticket)
        co_return;
    if (!pin) {
        setBusy(false);
        co_return;
    }
    QString failure;
    // C++ does not allow co_await inside a catch handler, so the handler just records what
    // happened and the read-back follows below.
    bool unknown = false;
    try {
        auto sent = m_api.settings().deleteSettingsUser(id, *pin);
        co_await sent;
    } catch (const ApiException &e) {
        failure = e.message;
        // Status 0 is taken as no answer from the server. A refusal such as 403 leaves this false,
        // and its message is shown without a read-back.
        unknown = e.statusCode == 0;
    }
    if (!ticket)
        co_return;
    if (unknown) {
        auto read = readBack(false);
        const std::optional<Json> users = co_await read;
        if (!ticket)
            co_return;
        // The account is gone from the fresh list, so the delete counts as done and the success
        // path below is taken. If it is still listed, or the read failed, the message stays.
        if (users && !StaffRules::findAccount(*users, id, QString()))
            failure.clear();
    }
    setBusy(false);
    if (!failure.isEmpty()) {
        toast(StaffRules::failureText(failure), true);
        co_return;
    }
    toast(t(QStringLiteral("Đã xóa nhân viên")), false);
    reload();
}

QCoro::Task<> UsersPanelState::openRoleEditor(QString key)
{
    // Shares m_formSlot with openForm(), since both wait on a sheet; m_busy is left alone.
    const auto ticket = begin(m_formSlot);
    auto asked = m_shell.dialogs().ask(
        RolePermissionDialogState::request(m_api, m_shell, key, m_catalog, m_rolePerms.value(key)));
    const std::optional<bool> saved = co_await asked;
    if (ticket && saved && *saved)
        reload();
}

QCoro::Task<> UsersPanelState::addRole()
{
    const auto ticket = begin(m_changeSlot);
    setBusy(true);
    auto askedTexts = m_shell.dialogs().ask(CreateRoleDialogState::request());
    const std::optional<QVariantMap> texts = co_await askedTexts;
    if (!ticket)
        co_return;
    if (!texts) {
        setBusy(false);
        co_return;
    }
    const QString label = texts->value(QStringLiteral("label")).toString().trimmed();
    const QString keyText = texts->value(QStringLiteral("key")).toString().trimmed();
    // A blank key falls back to the label: label "Ca tối" with no key sends "Ca tối" for both.
    const QString key = keyText.isEmpty() ? label : keyText;
    const QString note = texts->value(QStringLiteral("note")).toString().trimmed();
    // Checked after trimming, so a label of spaces is refused too, and before the PIN prompt, so
    // no PIN is asked for a role that cannot be made.
    if (label.isEmpty()) {
        setBusy(false);
        toast(t(QStringLiteral("Vai trò cần có tên hiển thị")), true);
        co_return;
    }
    auto asked = requestManagerPin(m_shell, QStringLiteral("Tạo vai trò \"") + label + QStringLiteral("\"."));
    const std::optional<QString> pin = co_await asked;
    if (!ticket)
        co_return;
    if (!pin) {
        setBusy(false);
        co_return;
    }
    QString failure;
    bool unknown = false;
    try {
        auto sent = m_api.settings().createRole(key, label, note, *pin);
        co_await sent;
    } catch (const ApiException &e) {
        failure = e.message;
        unknown = e.statusCode == 0;
    }
    if (!ticket)
        co_return;
    if (unknown) {
        auto read = readBack(true);
        const std::optional<Json> reply = co_await read;
        if (!ticket)
            co_return;
        // Here finding the key means success, the reverse of removeUser(): the role sent is now
        // among the server's roles.
        if (reply && StaffRules::rolePermMap(reply->contains("roles") ? reply->at("roles") : Json()).contains(key))
            failure.clear();
    }
    setBusy(false);
    if (!failure.isEmpty()) {
        toast(StaffRules::failureText(failure), true);
        co_return;
    }
    toast(t(QStringLiteral("Đã tạo vai trò")), false);
    reload();
}

// Follows the same steps as removeUser(): busy, PIN, request, read-back when unanswered, then one
// message and a reload.
QCoro::Task<> UsersPanelState::removeRole(QString key, QString label)
{
    const auto ticket = begin(m_changeSlot);
    setBusy(true);
    auto asked = requestManagerPin(m_shell, QStringLiteral("Xóa vai trò \"") + label + QStringLiteral("\"."));
    const std::optional<QString> pin = co_await asked;
    if (!ticket)
        co_return;
    if (!pin) {
        setBusy(false);
        co_return;
    }
    QString failure;
    bool unknown = false;
    try {
        auto sent = m_api.settings().deleteRole(key, *pin);
        co_await sent;
    } catch (const ApiException &e) {
        failure = e.message;
        unknown = e.statusCode == 0;
    }
    if (!ticket)
        co_return;
    if (unknown) {
        auto read = readBack(true);
        const std::optional<Json> reply = co_await read;
        if (!ticket)
            co_return;
        // The role has to be missing from the fresh reply for the delete to count as done.
        if (reply && !StaffRules::rolePermMap(reply->contains("roles") ? reply->at("roles") : Json()).contains(key))
            failure.clear();
    }
    setBusy(false);
    if (!failure.isEmpty()) {
        toast(StaffRules::failureText(failure), true);
        co_return;
    }
    toast(t(QStringLiteral("Đã xóa vai trò")), false);
    reload();
}
