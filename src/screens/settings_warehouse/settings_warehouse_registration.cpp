// The "warehouse" section's panel ("Kho & kênh bán") and its price book name dialog.
// Screenshot: `scripts/shot settings:warehouse OUT.png`.
#include "price_book_name_dialog_state.h"
#include "screens/settings/settings_panels.h"
#include "ui/screen_registry.h"
#include "warehouse_settings_panel_state.h"

namespace {

// Constructing this namespace-scope object at static initialization does the registering; no
// function has to be called.
const SettingsPanelRegistration warehousePanel({
    .section = QStringLiteral("warehouse"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsWarehouse/WarehouseSettingsPanel.qml")),
    .makeState = [](const SettingsPanelContext &context) -> SettingsPanelState * {
        // The panel keeps references to both, so they must outlive it.
        return new WarehouseSettingsPanelState(context.api, context.shell);
    },
});

const ScreenRegistration priceBookNameRegistration({
    .key = PriceBookNameDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsWarehouse/PriceBookNameDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        // Fixed sample texts, as neither argument is read here; a real create or rename passes its
        // own through request().
        return new PriceBookNameDialogState(QStringLiteral("Đổi tên bảng giá"), QStringLiteral("Giá sỉ"));
    },
});

} // namespace
