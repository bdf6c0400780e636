pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// "In tem mã": how many labels of one SKU, from 1 to 999. A tap outside closes it.
DialogFrame {
    id: dialog
    objectName: "labelDialog"
    required property WarehouseLabelDialogState state

    title: L10n.t("In tem mã")
    preferredWidth: 360
    dismissOnScrim: !state.busy
    onDismissed: if (!dialog.state.busy) dialog.state.cancel()

    AppTextField {
        id: copies
        objectName: "labelCopies"
        width: parent.width
        label: L10n.t("Số tem")
        text: dialog.state.copies
        inputMethodHints: Qt.ImhDigitsOnly
        errorText: dialog.state.errorText
        input.onTextEdited: dialog.state.setCopies(copies.text)
        onAccepted: dialog.state.confirm()
        Component.onCompleted: {
            copies.input.forceActiveFocus()
            copies.input.selectAll()
        }
    }
    AppText {
        width: parent.width
        text: dialog.state.name
        muted: true
        elide: Text.ElideRight
    }

    actions: [
        AppButton {
            objectName: "labelCancel"
            kind: AppButton.Plain
            enabled: !dialog.state.busy
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "labelConfirm"
            enabled: !dialog.state.busy
            busy: dialog.state.busy
            iconName: "print"
            text: L10n.t("In tem")
            onClicked: dialog.state.confirm()
        }
    ]
}
