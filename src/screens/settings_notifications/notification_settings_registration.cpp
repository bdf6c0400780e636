// The "notifications" section's panel. Screenshot: `scripts/shot settings:notifications OUT.png`.
#include "notification_settings_panel_state.h"
#include "screens/settings/settings_panels.h"

namespace {

// Ties the "notifications" section to its QML view and to a factory that makes a new state per
// call, without a parent and with the default catalogue path.
const SettingsPanelRegistration notificationSettingsPanel({
    .section = QStringLiteral("notifications"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsNotifications/NotificationSettingsPanel.qml")),
    .makeState = [](const SettingsPanelContext &context) -> SettingsPanelState * {
        return new NotificationSettingsPanelState(context.api, context.shell, context.socket);
    },
});

} // namespace
