// The "loyalty" section's panel: its tabs, the loyalty programme and the promotion programs.
// Screenshot: `scripts/shot settings:loyalty OUT.png`.
#include "loyalty_settings_panel_state.h"
#include "promotion_settings_panel_state.h"
#include "screens/settings/settings_panels.h"

namespace {

const SettingsPanelRegistration loyaltyPromotionsPanel({
    .section = QStringLiteral("loyalty"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsLoyaltyPromotions/LoyaltyPromotionsPanel.qml")),
    .makeState = [](const SettingsPanelContext &context) -> SettingsPanelState * {
        auto *panel = new PromotionSettingsPanelState(context.api, context.shell);
        // The navigator loads the section's panel; the loyalty tab loads beside it.
        panel->loyalty()->reload();
        return panel;
    },
});

} // namespace
