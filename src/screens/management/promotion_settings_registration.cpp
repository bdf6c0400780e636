// The "loyalty" section's panel: its tabs, of which the promotion programs are one.
// Screenshot: `scripts/shot settings:loyalty OUT.png`.
#include "promotion_settings_panel_state.h"
#include "screens/settings/settings_panels.h"

namespace {

const SettingsPanelRegistration loyaltyPromotionsPanel({
    .section = QStringLiteral("loyalty"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Management/LoyaltyPromotionsPanel.qml")),
    .makeState = [](const SettingsPanelContext &context) -> SettingsPanelState * {
        return new PromotionSettingsPanelState(context.api, context.shell);
    },
});

} // namespace
