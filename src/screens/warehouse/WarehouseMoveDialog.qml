pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// "Phiếu nhập" / "Phiếu xuất" of one item: the quantity; for a receipt the lot, expiry, unit cost and
// supplier; for an issue its reason. A tap outside closes it.
DialogFrame {
    id: dialog
    objectName: "moveDialog"
    required property WarehouseMoveDialogState state
    readonly property var values: state.fields

    title: state.title
    preferredWidth: 380
    dismissOnScrim: !state.busy
    onDismissed: if (!dialog.state.busy) dialog.state.cancel()

    AppTextField {
        id: qty
        objectName: "moveQty"
        width: parent.width
        label: dialog.state.qtyLabel
        text: dialog.values.qty
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        input.onTextEdited: dialog.state.setField("qty", qty.text)
        Component.onCompleted: qty.input.forceActiveFocus()
    }
    Repeater {
        model: dialog.state.receive ? [
            {key: "lot", label: L10n.t("Số lô (tuỳ chọn)")},
            {key: "expiry", label: L10n.t("Hạn dùng (YYYY-MM-DD)")},
            {key: "unitCost", label: L10n.t("Giá vốn / đơn vị"), number: true},
            {key: "supplier", label: L10n.t("Nhà cung cấp")}
        ] : []
        delegate: AppTextField {
            id: field
            required property var modelData
            objectName: "move_" + modelData.key
            width: parent ? parent.width : 0
            label: modelData.label
            text: dialog.values[modelData.key] ?? ""
            inputMethodHints: modelData.number ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
            input.onTextEdited: dialog.state.setField(field.modelData.key, field.text)
        }
    }
    Column {
        width: parent.width
        visible: !dialog.state.receive
        AppText {
            text: L10n.t("Lý do xuất")
            textStyle: TilloraTheme.LabelLarge
            muted: true
        }
        Repeater {
            model: dialog.state.reasons
            delegate: KvRadioOption {
                required property var modelData
                required property int index
                objectName: "moveReason_" + modelData.key
                label: modelData.label
                selected: index === dialog.state.reasonIndex
                onTap: dialog.state.chooseReason(modelData.key)
            }
        }
    }
    Rectangle {
        objectName: "moveError"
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
            objectName: "moveCancel"
            kind: AppButton.Plain
            enabled: !dialog.state.busy
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "moveConfirm"
            danger: !dialog.state.receive
            enabled: !dialog.state.busy
            busy: dialog.state.busy
            text: dialog.state.receive ? L10n.t("Nhập kho") : L10n.t("Xuất kho")
            onClicked: dialog.state.confirm()
        }
    ]
}
