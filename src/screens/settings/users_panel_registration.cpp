// The staff section's panel and its sheets. Screenshots: `scripts/shot settings OUT.png` (the section
// opens first), `settings/user-form[:edit|owner]`, `settings/role-permissions`, `settings/create-role`.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "role_permission_dialog_state.h"
#include "settings_panels.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "user_form_dialog_state.h"
#include "users_panel_state.h"

namespace {

// Gives the shell's session as a plain pointer, or null when there is none. hasSession() is asked
// first because session() yields a reference, which cannot stand for "no session".
AuthProvider *staffSessionOf(const AppShell &shell)
{
    return shell.context().hasSession() ? &shell.context().session() : nullptr;
}

// What the sheets show on their own: a short catalog and the usual roles.
Json staffSampleCatalog()
{
    // The perms lists in staffSampleRoles() refer to these keys, so a renamed key has to change in
    // both. The text is parsed on each call, so a slip in the JSON shows at run time, not when
    // compiling.
    return Json::parse(R"([
        {"key": "sell", "label": "Bán hàng"}, {"key": "pay", "label": "Thanh toán"},
        {"key": "discount", "label": "Giảm giá"}, {"key": "refund", "label": "Hoàn tiền"},
        {"key": "void", "label": "Hủy món"}, {"key": "void.made", "label": "Xóa món đã chế biến"},
        {"key": "kds", "label": "Màn hình bếp"}, {"key": "reports", "label": "Báo cáo"},
        {"key": "report.sales", "label": "Báo cáo doanh thu"}, {"key": "settings.users", "label": "Nhân viên"},
        {"key": "settings.warehouse", "label": "Kho"}, {"key": "export.data", "label": "Xuất dữ liệu"}])");
}

Json staffSampleRoles()
{
    // The owner entry lists no rights. That fits UsersPanelState::roleCards(), where the key
    // "owner" alone counts as full rights.
    return Json::parse(R"([
        {"key": "owner", "label": "Admin", "custom": false, "perms": []},
        {"key": "manager", "label": "Quản lý", "custom": false, "perms": ["sell", "pay", "discount", "refund", "void", "void.made", "reports"]},
        {"key": "cashier", "label": "Thu ngân", "custom": false, "perms": ["sell", "pay", "discount"]},
        {"key": "kitchen", "label": "Bếp", "custom": false, "perms": ["kds"]}])");
}

// makeState is stored and runs later. The api and shell come in through its argument, so neither
// has to exist when this object is built at start-up.
const SettingsPanelRegistration usersPanelRegistration({
    .section = QStringLiteral("users"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Settings/UsersPanel.qml")),
    .makeState = [](const SettingsPanelContext &c) -> SettingsPanelState * {
        return new UsersPanelState(c.api, c.shell, staffSessionOf(c.shell));
    },
});

const ScreenRegistration userFormRegistration({
    .key = QString(UserFormDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Settings/UserFormDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // Here the sheet works on the samples; UsersPanelState::openForm() fills the same struct
        // from the loaded lists.
        UserFormInput input;
        input.catalog = StaffRules::mapEntries(staffSampleCatalog());
        input.roles = StaffRules::mapEntries(staffSampleRoles());
        input.rolePerms = StaffRules::rolePermMap(staffSampleRoles());
        const QString variant = args.value(QStringLiteral("variant")).toString();
        // Without a known variant the account stays unset, which means a new account. In "edit"
        // the account departs from its role: the sample cashier has sell, pay and discount, this
        // one sell, pay and void, so one right is removed and one added.
        if (variant == QLatin1String("edit"))
            input.account = Json::parse(R"({"id": "u-thungan", "name": "Nguyễn Thị Lan", "username": "thungan.lan",
                "role": "cashier", "lang": "vi", "active": true, "customized": true, "perms": ["sell", "pay", "void"]})");
        else if (variant == QLatin1String("owner"))
            input.account = Json::parse(R"({"id": "u-admin", "name": "Quản trị viên", "username": "admin",
                "role": "owner", "lang": "vi", "active": true})");
        return new UserFormDialogState(context.api(), context.shell(), staffSessionOf(context.shell()), input);
    },
    .shotVariants = {QStringLiteral("edit"), QStringLiteral("owner")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // makeState sees just the args map, so the variant must be put there under the very name
        // it looks up.
        shot.args.insert(QStringLiteral("variant"), shot.variant);
        // Nothing is awaited, but co_return is what makes this lambda a coroutine that yields a
        // task.
        co_return;
    },
});

const ScreenRegistration rolePermissionsRegistration({
    .key = QString(RolePermissionDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Settings/RolePermissionDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        // The key passed to the state and the key looked up must agree. The cashier holds three of
        // the sample catalog's twelve rights.
        const StaffRules::RolePermMap roles = StaffRules::rolePermMap(staffSampleRoles());
        return new RolePermissionDialogState(context.api(), context.shell(), QStringLiteral("cashier"),
                                             StaffRules::mapEntries(staffSampleCatalog()),
                                             roles.value(QStringLiteral("cashier")));
    },
});

// Built without arguments: the texts it gathers go back to UsersPanelState::addRole(), which
// checks them and sends the request.
const ScreenRegistration createRoleRegistration({
    .key = QString(CreateRoleDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Settings/CreateRoleDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * { return new CreateRoleDialogState; },
    .shotSize = QSize(1280, 800),
});

} // namespace
