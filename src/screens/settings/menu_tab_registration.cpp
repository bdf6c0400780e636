// The menu panel in the settings' "menu" section, and its dialogs as the screenshot tool and the
// all-screens test show them, with sample data (`scripts/shot settings:menu` shows the panel).
#include "menu_categories_dialog_state.h"
#include "menu_prompt_dialog_states.h"
#include "menu_stations_dialog_state.h"
#include "menu_tab_state.h"
#include "services/api_service.h"
#include "settings_panels.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// Nothing here reads this constant: its constructor does the work during static initialisation.
// The lambda runs later, when a panel is made.
const SettingsPanelRegistration menuPanelRegistration({
    .section = QStringLiteral("menu"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Settings/MenuTab.qml")),
    .makeState = [](const SettingsPanelContext &c) -> SettingsPanelState * { return new MenuTabState(c.api, c.shell); },
});

QList<Json> menuSampleStations()
{
    // The "active" values mix 1, true and 0, so the sample covers numbers and booleans: the first
    // two stations show as on, the third as off.
    return {Json{{"id", "st-kitchen"}, {"code", "kitchen"}, {"name", "Bếp nóng"}, {"active", 1}},
            Json{{"id", "st-bar"}, {"code", "bar"}, {"name", "Quầy bar"}, {"active", true}},
            Json{{"id", "st-grill"}, {"code", "grill"}, {"name", "Bếp nướng (tạm nghỉ)"}, {"active", 0}}};
}

QList<AdminCategory> menuSampleCategories()
{
    // Here the name comes before the icon. The last flag is true for one entry only, so both of
    // its values appear.
    return {{QStringLiteral("cat-ca-phe"), QStringLiteral("Cà phê"), QStringLiteral("☕"), false},
            {QStringLiteral("cat-mon-nuoc"), QStringLiteral("Món nước"), QStringLiteral("🍜"), false},
            {QStringLiteral("cat-bia"), QStringLiteral("Bia & Nước ngọt"), QStringLiteral("🍺"), true}};
}

// The key is the same constant that MenuStationsDialogState::request() uses, so a dialog asked for
// by the panel and this sample share one key.
const ScreenRegistration menuStationsRegistration({
    .key = MenuStationsDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Settings/MenuStationsDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        // Only the list is sample data: adding or switching a station still goes through the
        // context's api. The state is made without a parent, so its lifetime is up to the caller
        // of makeState.
        return new MenuStationsDialogState(context.api().management(), context.shell(), menuSampleStations());
    },
});

const ScreenRegistration menuCategoriesRegistration({
    .key = MenuCategoriesDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Settings/MenuCategoriesDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new MenuCategoriesDialogState(context.api().management(), context.shell(), menuSampleCategories());
    },
});

const ScreenRegistration menuTextPromptRegistration({
    .key = MenuTextPromptDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Settings/MenuTextPromptDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        // The same title that the rename in the stations dialog passes, with the name of the
        // second sample station as the current text.
        return new MenuTextPromptDialogState(QStringLiteral("Đổi tên trạm"), QStringLiteral("Quầy bar"));
    },
});

const ScreenRegistration menuCategoryEditRegistration({
    .key = MenuCategoryEditDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Settings/MenuCategoryEditDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        // The same category as the third sample above, but this constructor takes the icon before
        // the name. Both are QString, so swapping them would still compile.
        return new MenuCategoryEditDialogState(QStringLiteral("cat-bia"), QStringLiteral("🍺"),
                                               QStringLiteral("Bia & Nước ngọt"), true);
    },
});

} // namespace
