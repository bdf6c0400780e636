// The "integrations" section's panel. Screenshot: `scripts/shot settings:integrations OUT.png`.
#include "integrations_panel_state.h"
#include "screens/settings/settings_panels.h"

namespace {

const SettingsPanelRegistration integrationsPanel({
    .section = QStringLiteral("integrations"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsIntegrations/IntegrationsPanel.qml")),
    .makeState = [](const SettingsPanelContext &context) -> SettingsPanelState * {
        return new IntegrationsPanelState(context.api, context.shell);
    },
});

} // namespace
