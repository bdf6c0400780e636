/*
 * Edits one role's default permissions, and separately collects the texts for a new role. Saving
 * is one coroutine that asks for the PIN, reads the role afresh, merges, writes, and reads back if
 * the write got no answer. After each wait it checks its ticket before touching the sheet again.
 * m_saveRunning covers the whole run, while the visible saving flag starts only after the PIN is
 * given.
 */
#include "role_permission_dialog_state.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QVariantMap>

RolePermissionDialogState::RolePermissionDialogState(ApiService &api, AppShell &shell, QString roleKey,
                                                     QList<Json> catalog, StaffRules::PermSet current,
                                                     QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_roleKey(std::move(roleKey)), m_opened(current)
{
    // The reset returns a copy of the set the sheet opened with, not one read later from the
    // server. The editor is a child of the sheet and is deleted with it.
    m_editor = new PermissionEditorState(std::move(catalog), current, [current] { return current; }, this);
}

DialogRequest<bool> RolePermissionDialogState::request(ApiService &api, AppShell &shell, QString roleKey,
                                                       QList<Json> catalog, StaffRules::PermSet current)
{
    // The service and the shell are captured by reference and must outlive the request; the rest
    // is copied.
    return {QString(kKey), [&api, &shell, roleKey, catalog, current] {
                return new RolePermissionDialogState(api, shell, roleKey, catalog, current);
            }};
}

QString RolePermissionDialogState::title() const
{
    return t(QStringLiteral("Phân quyền vai trò")) + u' ' + StaffRules::roleLabel(m_roleKey);
}

void RolePermissionDialogState::confirm()
{
    // Testing m_saveRunning and not m_saving also stops a second press while the PIN question is
    // open.
    if (!m_saveRunning && !done())
        launch(save());
}

void RolePermissionDialogState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

QCoro::Task<> RolePermissionDialogState::save()
{
    const auto ticket = m_saveSlot.begin(this);
    m_saveRunning = true;
    const QString message = t(QStringLiteral("Cập nhật quyền mặc định vai trò")) + QStringLiteral(" \"")
        + StaffRules::roleLabel(m_roleKey) + QStringLiteral("\".");
    auto asked = requestManagerPin(m_shell, message);
    const std::optional<QString> pin = co_await asked;
    // With a false ticket the sheet may be gone, so the coroutine leaves without resetting any
    // member.
    if (!ticket)
        co_return;
    if (!pin) {
        m_saveRunning = false;
        co_return;
    }
    // Copied after the PIN answer, so ticks changed during the requests below do not enter this
    // save.
    const StaffRules::PermSet edited = m_editor->selected();
    const StaffRules::PermSet opened = m_opened;
    setSaving(true);
    QString failure;
    bool unknown = false;
    ApiServiceSettingsApi &settings = m_api.settings();
    // Read, merge, write: another manager's change of this role since the sheet opened stays.
    Json now;
    try {
        auto fresh = settings.getPermissions();
        now = co_await fresh;
    } catch (const ApiException &e) {
        failure = e.message;
    }
    if (!ticket)
        co_return;
    if (!failure.isEmpty()) {
        setSaving(false);
        m_saveRunning = false;
        m_shell.messenger().toast(StaffRules::failureText(failure), true);
        co_return;
    }
    const StaffRules::RolePermMap map = StaffRules::rolePermMap(now.contains("roles") ? now.at("roles") : Json());
    // Sorted so the read-back below can compare lists without regard to set order. A role absent
    // from the reply merges as an empty set.
    const QStringList perms = StaffRules::sorted(StaffRules::mergePerms(opened, edited, map.value(m_roleKey)));
    try {
        auto sent = settings.setRolePermissionsWithPin(m_roleKey, perms, *pin);
        co_await sent;
    } catch (const ApiException &e) {
        failure = e.message;
        // Status 0 stands for no answer, so the write may still have reached the server.
        unknown = e.statusCode == 0;
    }
    if (!ticket)
        co_return;
    if (unknown) {
        // No answer: read the role back; it holds the new set when the save went through.
        const QString key = m_roleKey;
        bool saved = false;
        // If this read fails too, saved stays false and the write's own error is kept.
        try {
            auto read = settings.getPermissions();
            const Json reply = co_await read;
            const StaffRules::RolePermMap map =
                StaffRules::rolePermMap(reply.contains("roles") ? reply.at("roles") : Json());
            // The contains() test matters when perms is empty: value() of an absent role is also
            // an empty set and would pass for a successful save.
            saved = map.contains(key) && StaffRules::sorted(map.value(key)) == perms;
        } catch (const ApiException &) {
        }
        if (!ticket)
            co_return;
        if (saved)
            failure.clear();
    }
    if (!failure.isEmpty()) {
        // The sheet stays open with its ticks, and clearing both flags lets confirm() try again.
        setSaving(false);
        m_saveRunning = false;
        m_shell.messenger().toast(StaffRules::failureText(failure), true);
        co_return;
    }
    // Both flags stay set here, so no further save can start from this sheet.
    finish(true);
}

DialogRequest<QVariantMap> CreateRoleDialogState::request()
{
    return {QString(kKey), [] { return new CreateRoleDialogState; }};
}

void CreateRoleDialogState::setLabel(const QString &v)
{
    // Signalling only on a real change keeps a two-way binding from looping; the three texts share
    // this signal.
    if (v != m_label) {
        m_label = v;
        emit changed();
    }
}

void CreateRoleDialogState::setKey(const QString &v)
{
    if (v != m_key) {
        m_key = v;
        emit changed();
    }
}

void CreateRoleDialogState::setNote(const QString &v)
{
    if (v != m_note) {
        m_note = v;
        emit changed();
    }
}

void CreateRoleDialogState::confirm()
{
    // The caller gets the texts exactly as held, empty ones included.
    finish(QVariantMap{{QStringLiteral("label"), m_label}, {QStringLiteral("key"), m_key}, {QStringLiteral("note"), m_note}});
}
