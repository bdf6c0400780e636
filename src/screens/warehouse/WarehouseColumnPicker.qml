pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// "Cột hiển thị": the stock table's five column switches; each tick shows or hides its column at
// once. A tap outside or "Xong" closes it.
T.Popup {
    id: picker
    objectName: "columnPicker"
    required property WarehouseScreenState state

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: T.Popup.CloseOnPressOutside | T.Popup.CloseOnEscape
    padding: TilloraTheme.spacingL
    width: 320
    T.Overlay.modal: Rectangle { color: TilloraTheme.scrim }
    background: Rectangle {
        radius: TilloraTheme.dialogRadius
        color: TilloraTheme.surface
    }
    contentItem: Column {
        spacing: TilloraTheme.spacingS
        AppText {
            text: L10n.t("Cột hiển thị")
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
        }
        Repeater {
            model: picker.state.columnSwitches
            delegate: KvCheckOption {
                required property var modelData
                objectName: "columnSwitch_" + modelData.key
                width: picker.availableWidth
                label: modelData.label
                ticked: modelData.on
                onChanged: value => picker.state.setColumn(modelData.key, value)
            }
        }
        AppButton {
            objectName: "columnPickerDone"
            anchors.right: parent.right
            text: "Xong"
            onClicked: picker.close()
        }
    }
}
