// The "connections" section's panel. Screenshots: `scripts/shot settings:connections OUT.png`, the
// printer registry `settings:printers`, and the OS printer chooser `settings/printer-chooser`.
#include "connections_panel_state.h"
#include "screens/settings/settings_panels.h"
#include "ui/screen_registry.h"
#include "printer_editor_chooser_dialog_state.h"

namespace {

const SettingsPanelRegistration connectionsPanel({
    .section = QStringLiteral("connections"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsConnections/ConnectionsPanel.qml")),
    .makeState = [](const SettingsPanelContext &context) -> SettingsPanelState * {
        return new ConnectionsPanelState(context.api, context.shell, context.socket);
    },
});

// The chooser as the arrow of an OS printer field opens it, with printers as two agents report them.
const ScreenRegistration printerChooserRegistration({
    .key = PrinterEditorChooserDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsConnections/PrinterEditorChooserDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        const Json printers = Json::parse(R"J([
            {"name": "XP-80C (USB002)", "device_name": "POS quầy 1", "online": true},
            {"name": "Microsoft Print to PDF", "device_name": "POS quầy 1", "online": true},
            {"name": "XP-58 (USB001)", "device_name": "POS quầy bar", "online": true},
            {"name": "Label ZD220", "device_name": "POS quầy bar", "online": false}])J");
        return new PrinterEditorChooserDialogState(printers);
    },
});

} // namespace
