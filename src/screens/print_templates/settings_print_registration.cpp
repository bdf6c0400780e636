#include "screens/settings/settings_panels.h"
#include "settings_print_panel_state.h"

namespace {

const SettingsPanelRegistration printPanel({
    .section = QStringLiteral("print"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/PrintTemplates/PrintSettingsPanel.qml")),
    .makeState = [](const SettingsPanelContext &context) -> SettingsPanelState * {
        return new PrintSettingsPanelState(context.api);
    },
});

} // namespace
