// The branches, guest devices and customer display sections, and the branch sheet. Screenshots:
// `scripts/shot settings:branches OUT.png` (also :devices, :customer_display) and
// `settings/branch-form[:edit|split]`.
#include "branch_form_dialog_state.h"
#include "branches_panel_state.h"
#include "customer_display_settings_panel_state.h"
#include "devices_panel_state.h"
#include "providers/second_screen.h"
#include "screens/settings/settings_panels.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// Registers through its constructor during static initialisation, so nothing refers to it by name
// and this object file must be linked in explicitly if it ever moves into a static library. The
// state is created without a parent, so whoever calls makeState has to take ownership.
const SettingsPanelRegistration branchesPanelRegistration({
    .section = QStringLiteral("branches"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsBranches/BranchesPanel.qml")),
    .makeState = [](const SettingsPanelContext &c) -> SettingsPanelState * {
        return new BranchesPanelState(c.api, c.shell);
    },
});

const SettingsPanelRegistration devicesPanelRegistration({
    .section = QStringLiteral("devices"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsBranches/DevicesPanel.qml")),
    .makeState = [](const SettingsPanelContext &c) -> SettingsPanelState * {
        return new DevicesPanelState(c.api, c.shell);
    },
});

const SettingsPanelRegistration customerDisplayPanelRegistration({
    .section = QStringLiteral("customer_display"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsBranches/CustomerDisplaySettingsPanel.qml")),
    .makeState = [](const SettingsPanelContext &c) -> SettingsPanelState * {
        // The display controller may be null, which the panel accepts. Passing the second screen's
        // instance selects the same object that a null would.
        return new CustomerDisplaySettingsPanelState(c.api, c.shell, c.customerDisplay, c.store, &SecondScreen::instance());
    },
});

const ScreenRegistration branchFormRegistration({
    .key = QString(BranchFormDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsBranches/BranchFormDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // Without the argument this is an empty string, neither sample is chosen, and the form
        // opens for a new branch.
        const QString variant = args.value(QStringLiteral("variant")).toString();
        std::optional<Json> branch;
        // The two samples cover different shapes of a branch. The first has the address in parts
        // as well as joined, a boolean active flag and its modules; the second has only the joined
        // address, the flag as text and no modules at all.
        if (variant == QLatin1String("edit"))
            branch = Json::parse(R"({"id": "sala", "name": "Tillora Sala Thủ Đức", "code": "SALA",
                "address": "12 Đường số 10, Phường An Khánh, Thành phố Hồ Chí Minh", "address_detail": "12 Đường số 10",
                "address_ward": "Phường An Khánh", "address_province": "Thành phố Hồ Chí Minh", "active": true,
                "sales_modules": {"fnb": false, "retail": true, "kds": true}})");
        else if (variant == QLatin1String("split"))
            branch = Json::parse(R"({"id": "q1", "name": "Tillora Quận 1", "code": "Q1",
                "address": "45 Lê Thánh Tôn, Phường Sài Gòn, Thành phố Hồ Chí Minh", "active": "true"})");
        return new BranchFormDialogState(context.api(), branch);
    },
    .shotVariants = {QStringLiteral("edit"), QStringLiteral("split")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // This is how the variant's name reaches makeState, which reads the same key, so both must
        // change together.
        shot.args.insert(QStringLiteral("variant"), shot.variant);
        // Nothing is awaited here; this statement is what makes the lambda a coroutine, as its
        // return type needs.
        co_return;
    },
});

} // namespace
