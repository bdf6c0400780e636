/*
 * Runs the category dialog on its own copy of the list, with add, edit and remove each as a
 * coroutine that waits for a manager's PIN and then for the server. After every wait the coroutine
 * checks its ticket before it touches a member, and whether the dialog is still open before it
 * shows a result. A confirmed change updates the local list, sets the changed flag and shows a
 * toast; close() hands that flag to the caller. An add also keeps its request key and body while
 * the outcome is unknown, so that it can be repeated.
 */
#include "menu_categories_dialog_state.h"

#include "api_client.h"
#include "l10n.h"
#include "menu_prompt_dialog_states.h"
#include "menu_tab_rules.h"
#include "services/api/management_api.h"
#include "services/save_guard.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "services/launch.h"
#include "ui/request_slot.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"
#include "utils/json.h"

MenuCategoriesDialogState::MenuCategoriesDialogState(ApiServiceManagementApi &api, AppShell &shell,
                                                     QList<AdminCategory> categories, QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_categories(std::move(categories))
{
}

DialogRequest<bool> MenuCategoriesDialogState::request(ApiServiceManagementApi &api, AppShell &shell,
                                                       QList<AdminCategory> categories)
{
    // api and shell are captured by reference and must outlive the request; the categories are
    // copied into it.
    return {QString(kKey),
            [&api, &shell, categories] { return new MenuCategoriesDialogState(api, shell, categories); }};
}

QVariantList MenuCategoriesDialogState::categories() const
{
    QVariantList out;
    for (const AdminCategory &c : m_categories) {
        out.append(QVariantMap{{QStringLiteral("id"), c.id},
                               {QStringLiteral("name"), c.name},
                               {QStringLiteral("icon"), c.icon},
                               {QStringLiteral("hidden"), c.selfOrderHidden}});
    }
    return out;
}

void MenuCategoriesDialogState::editNewName(const QString &name)
{
    if (name == m_newName)
        return;
    m_newName = name;
    emit newNameChanged();
}

void MenuCategoriesDialogState::editNewIcon(const QString &icon)
{
    if (icon == m_newIcon)
        return;
    m_newIcon = icon;
    emit newIconChanged();
}

void MenuCategoriesDialogState::add()
{
    const QString name = m_newName.trimmed();
    // m_adding is set before the coroutine starts, so a second click or Enter during the PIN
    // prompt or the call does nothing.
    if (name.isEmpty() || !isOpen() || m_adding)
        return;
    m_adding = true;
    launch(doAdd(name, m_newIcon.trimmed()));
}

QCoro::Task<> MenuCategoriesDialogState::doAdd(QString name, QString icon)
{
    RequestSlot mine;
    const auto ticket = mine.begin(this);
    QString pin;
    // inDoubt() decides whether m_pendingAdd counts, as a later success leaves the old body in it.
    // With "Trà" and no icon pending, the same input again skips the PIN prompt; the same name
    // with an icon asks for a PIN.
    if (m_addKey.inDoubt() && m_pendingAdd.value("name", std::string()) == sstr(name)
        && m_pendingAdd.value("icon", std::string()) == sstr(icon)) {
        // The add whose answer never came, once more: the same request under the same key.
        pin = QString::fromStdString(m_pendingAdd.value("security_pin", std::string()));
    } else {
        auto asked = requestManagerPin(m_shell, t(QStringLiteral("Tạo danh mục \"%1\".")).arg(name));
        const std::optional<QString> given = co_await asked;
        if (!ticket)
            co_return;
        // A cancelled prompt must release m_adding, or no further add could start. The typed name
        // and icon stay.
        if (!isOpen() || !given) {
            m_adding = false;
            co_return;
        }
        pin = *given;
    }
    Json sent = Json::object();
    sent["name"] = sstr(name);
    sent["icon"] = sstr(icon);
    sent["security_pin"] = sstr(pin);
    // The key is taken for exactly the body in sent, which holds the same name, icon and PIN as
    // the call below.
    const QString key = m_addKey.forSend(sent);
    try {
        auto call = m_api.createCategory(name, icon, pin, key);
        const Json created = co_await call;
        if (!ticket)
            co_return;
        // The key and m_adding are settled before the open check, because the answer counts even
        // if the dialog was closed meanwhile.
        m_addKey.answered();
        m_adding = false;
        if (!isOpen())
            co_return;
        m_categories.append(AdminCategory::fromJson(created));
        emit categoriesChanged();
        // Only the name field is emptied; the icon stays for the next category.
        editNewName(QString());
        markChanged();
        m_shell.messenger().toast(t(QStringLiteral("Đã tạo nhóm %1")).arg(name));
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // settle() has to come first: it judges from the error whether the add is still in doubt,
        // and the next line keeps the body only in that case.
        m_addKey.settle(e);
        m_pendingAdd = m_addKey.inDoubt() ? sent : Json();
        m_adding = false;
        if (isOpen())
            fail(e.message);
    }
}

void MenuCategoriesDialogState::edit(const QString &categoryId)
{
    // find() returns a copy, which the coroutine owns, so changes to m_categories during its waits
    // cannot touch it.
    const std::optional<AdminCategory> category = find(categoryId);
    if (category && isOpen())
        launch(doEdit(*category));
}

QCoro::Task<> MenuCategoriesDialogState::doEdit(AdminCategory category)
{
    RequestSlot mine;
    const auto ticket = mine.begin(this);
    auto prompt = m_shell.dialogs().ask(
        MenuCategoryEditDialogState::request(category.id, category.icon, category.name, category.selfOrderHidden));
    const std::optional<QVariantMap> edited = co_await prompt;
    if (!ticket || !isOpen() || !edited)
        co_return;
    AdminCategory next = category;
    next.name = edited->value(QStringLiteral("name")).toString().trimmed();
    next.icon = edited->value(QStringLiteral("icon")).toString().trimmed();
    next.selfOrderHidden = edited->value(QStringLiteral("hidden")).toBool();
    // A blank name ends the edit silently, before a PIN is asked for.
    if (next.name.isEmpty())
        co_return;
    auto asked = requestManagerPin(m_shell, t(QStringLiteral("Cập nhật danh mục \"%1\".")).arg(category.name));
    const std::optional<QString> pin = co_await asked;
    if (!ticket || !isOpen() || !pin)
        co_return;
    // Read, merge, write: only what this person changed goes onto the category as it stands now, so
    // another manager's change of another field since this list was read is kept.
    const auto fieldsOf = [](const AdminCategory &c) {
        Json out = Json::object();
        out["name"] = sstr(c.name);
        out["icon"] = sstr(c.icon);
        out["self_order_hidden"] = c.selfOrderHidden;
        return out;
    };
    // Compared with the category as the prompt showed it. If this person renames "Trà" to "Trà
    // sữa" while someone else changes the icon, the edits hold just the name, and the merge below
    // yields the new name with the other's icon.
    const SaveMerge::Changes edits = SaveMerge::diff(fieldsOf(category), fieldsOf(next));
    try {
        auto reading = m_api.getMenuManage();
        const Json menu = co_await reading;
        if (!ticket || !isOpen())
            co_return;
        std::optional<AdminCategory> fresh;
        for (const AdminCategory &c : MenuManageData::fromJson(menu).categories) {
            if (c.id == category.id)
                fresh = c;
        }
        // Deleted elsewhere since this list was read: nothing is written, and the local list keeps
        // its entry.
        if (!fresh) {
            fail(t(QStringLiteral("Nhóm này vừa bị xóa ở nơi khác")));
            co_return;
        }
        // Conflicts do not stop the save; they only choose the wording of the toast at the end.
        const QStringList both = SaveMerge::conflicts(fieldsOf(category), fieldsOf(*fresh), edits);
        Json fields = SaveMerge::apply(fieldsOf(*fresh), edits);
        // Starts from the fresh category, so that its other members are current too, and is filled
        // before fields is moved into the call.
        AdminCategory saved = *fresh;
        saved.name = qstr(fields.value("name", std::string()));
        saved.icon = qstr(fields.value("icon", std::string()));
        saved.selfOrderHidden = fields.value("self_order_hidden", false);
        // Added after the merge, so the PIN goes into the request but takes no part in the
        // comparison.
        fields["security_pin"] = sstr(*pin);
        auto call = m_api.updateCategory(saved.id, std::move(fields));
        co_await call;
        if (!ticket || !isOpen())
            co_return;
        // Looked up by id again, as the list may have changed during the waits; if the entry is
        // gone, nothing is replaced.
        for (AdminCategory &entry : m_categories) {
            if (entry.id == saved.id)
                entry = saved;
        }
        emit categoriesChanged();
        markChanged();
        m_shell.messenger().toast(both.isEmpty()
                                      ? t(QStringLiteral("Đã lưu danh mục"))
                                      : t(QStringLiteral("Đã lưu danh mục; người khác cũng vừa sửa cùng chỗ, giữ phần của bạn")));
    } catch (const ApiException &e) {
        if (ticket && isOpen())
            fail(e.message);
    }
}

void MenuCategoriesDialogState::remove(const QString &categoryId)
{
    const std::optional<AdminCategory> category = find(categoryId);
    if (category && isOpen())
        launch(doRemove(*category));
}

QCoro::Task<> MenuCategoriesDialogState::doRemove(AdminCategory category)
{
    RequestSlot mine;
    const auto ticket = mine.begin(this);
    auto asked = requestManagerPin(m_shell, t(QStringLiteral("Xóa danh mục \"%1\".")).arg(category.name));
    const std::optional<QString> pin = co_await asked;
    if (!ticket || !isOpen() || !pin)
        co_return;
    try {
        auto call = m_api.deleteCategory(category.id, *pin);
        co_await call;
        if (!ticket || !isOpen())
            co_return;
        // Removed by id and only after the server's answer; a refused deletion jumps to the catch
        // and leaves the list as it was.
        m_categories.removeIf([&category](const AdminCategory &c) { return c.id == category.id; });
        emit categoriesChanged();
        markChanged();
        m_shell.messenger().toast(t(QStringLiteral("Đã xóa nhóm")));
    } catch (const ApiException &e) {
        if (ticket && isOpen())
            fail(e.message);
    }
}

void MenuCategoriesDialogState::close() { finish(m_changed); }

std::optional<AdminCategory> MenuCategoriesDialogState::find(const QString &categoryId) const
{
    for (const AdminCategory &c : m_categories) {
        if (c.id == categoryId)
            return c;
    }
    return std::nullopt;
}

void MenuCategoriesDialogState::fail(const QString &message)
{
    m_shell.messenger().toast(MenuTabRules::shownFailure(message), true);
}

// The flag goes from false to true once and never back, so changedChanged fires at most once per
// dialog.
void MenuCategoriesDialogState::markChanged()
{
    if (m_changed)
        return;
    m_changed = true;
    emit changedChanged();
}
