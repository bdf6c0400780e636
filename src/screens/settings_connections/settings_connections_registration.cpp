// The "connections" section's panel. Screenshot: `scripts/shot settings:connections OUT.png`.
#include "connections_panel_state.h"
#include "screens/settings/settings_panels.h"

namespace {

const SettingsPanelRegistration connectionsPanel({
    .section = QStringLiteral("connections"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsConnections/ConnectionsPanel.qml")),
    .makeState = [](const SettingsPanelContext &context) -> SettingsPanelState * {
        return new ConnectionsPanelState(context.api, context.shell, context.socket);
    },
});

} // namespace
