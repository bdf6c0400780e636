pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets

// A question with a confirm and a cancel button; gives true when confirmed.
DialogFrame {
    id: dialog
    objectName: "confirmDialog"
    required property ConfirmDialogState state

    title: state.title
    preferredWidth: 440
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppText {
        width: parent.width
        visible: dialog.state.message !== ""
        text: dialog.state.message
        textStyle: TilloraTheme.BodyLarge
        wrapMode: Text.Wrap
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: dialog.state.cancelLabel
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "confirmButton"
            text: dialog.state.confirmLabel
            danger: dialog.state.danger
            onClicked: dialog.state.confirm()
        }
    ]
}
