pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CatalogueKiosk

// "Chọn hình thức thanh toán": one row per offered method; "Quay lại" closes without a choice.
DialogFrame {
    id: dialog
    objectName: "catalogueMethodDialog"
    required property CatalogueMethodDialogState state

    title: L10n.t("Chọn hình thức thanh toán")
    preferredWidth: 420
    dismissOnScrim: true
    onDismissed: state.cancel()

    Column {
        id: methodRows
        width: parent.width
        spacing: TilloraTheme.spacingS
        Repeater {
            model: dialog.state.rows
            delegate: AppButton {
                required property var modelData
                required property int index
                objectName: "catalogueMethod_" + modelData.key
                width: methodRows.width
                kind: AppButton.Outlined
                iconName: modelData.icon
                text: modelData.label
                onClicked: dialog.state.choose(modelData.key)
            }
        }
    }

    actions: [
        AppButton {
            objectName: "catalogueMethodBack"
            kind: AppButton.Plain
            text: L10n.t("Quay lại")
            onClicked: dialog.state.cancel()
        }
    ]
}
