pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// "Thêm mặt hàng kho": name, unit, cost and kind of a new kitchen item. A tap outside closes it.
DialogFrame {
    id: dialog
    objectName: "newItemDialog"
    required property WarehouseNewItemDialogState state
    readonly property var values: state.fields

    title: L10n.t("Thêm mặt hàng kho")
    preferredWidth: 360
    dismissOnScrim: !state.busy
    onDismissed: if (!dialog.state.busy) dialog.state.cancel()

    AppTextField {
        id: name
        objectName: "newItemName"
        width: parent.width
        label: L10n.t("Tên mặt hàng")
        text: dialog.values.name
        input.onTextEdited: dialog.state.setField("name", name.text)
        Component.onCompleted: name.input.forceActiveFocus()
    }
    Row {
        width: parent.width
        spacing: TilloraTheme.spacingM
        AppTextField {
            id: unit
            objectName: "newItemUnit"
            width: (parent.width - parent.spacing) / 2
            label: L10n.t("Đơn vị")
            text: dialog.values.unit
            input.onTextEdited: dialog.state.setField("unit", unit.text)
        }
        AppTextField {
            id: cost
            objectName: "newItemCost"
            width: (parent.width - parent.spacing) / 2
            label: L10n.t("Giá vốn")
            text: dialog.values.cost
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            input.onTextEdited: dialog.state.setField("cost", cost.text)
        }
    }
    Column {
        width: parent.width
        AppText {
            text: L10n.t("Loại")
            textStyle: TilloraTheme.LabelLarge
            muted: true
        }
        Repeater {
            model: dialog.state.itemTypes
            delegate: KvRadioOption {
                required property var modelData
                required property int index
                objectName: "newItemType_" + modelData.key
                label: modelData.label
                selected: index === dialog.state.itemTypeIndex
                onTap: dialog.state.chooseItemType(modelData.key)
            }
        }
    }
    Rectangle {
        objectName: "newItemError"
        visible: dialog.state.errorText !== ""
        width: parent.width
        height: errorLine.implicitHeight + 2 * TilloraTheme.spacingS
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.errorBright
        AppText {
            id: errorLine
            x: TilloraTheme.spacingM
            width: parent.width - 2 * TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.state.errorText
            color: TilloraTheme.onPrimary
            wrapMode: Text.Wrap
        }
    }

    actions: [
        AppButton {
            objectName: "newItemCancel"
            kind: AppButton.Plain
            enabled: !dialog.state.busy
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "newItemConfirm"
            enabled: !dialog.state.busy
            busy: dialog.state.busy
            text: L10n.t("Tạo")
            onClicked: dialog.state.confirm()
        }
    ]
}
