pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// The reason of a cancel or a refund; an empty reason is allowed.
DialogFrame {
    id: dialog
    objectName: "onlineOrdersReasonDialog"
    required property OnlineOrdersReasonDialogState state

    title: state.title
    preferredWidth: 420
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppTextField {
        id: field
        objectName: "onlineReasonField"
        width: parent.width
        placeholderText: dialog.state.hint
        onTextChanged: dialog.state.text = text
        input.onAccepted: dialog.state.confirm()
        Component.onCompleted: input.forceActiveFocus()
    }

    actions: [
        AppButton {
            objectName: "onlineReasonClose"
            kind: AppButton.Plain
            text: dialog.state.closeLabel
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "onlineReasonConfirm"
            text: dialog.state.confirmLabel
            onClicked: dialog.state.confirm()
        }
    ]
}
