pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Widgets
import Tillora.Screens.Pos

// One text field with a title: "OK" gives the text trimmed, Enter the text as typed, "Hủy" nothing.
DialogFrame {
    id: dialog
    objectName: "textPromptDialog"
    required property TextPromptDialogState state

    title: state.title
    preferredWidth: 440
    dismissOnScrim: true
    onDismissed: state.cancel()
    // Made before the dialog layer takes it: the field takes the keyboard once it is placed there.
    onParentChanged: if (parent) field.forceInputFocus()

    AppTextField {
        id: field
        objectName: "promptField"
        width: parent.width
        label: dialog.state.label
        text: dialog.state.text
        inputMethodHints: dialog.state.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        onTextChanged: dialog.state.text = text
        onAccepted: dialog.state.submit()
        Component.onCompleted: input.selectAll()
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: dialog.state.cancelLabel
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "okButton"
            text: dialog.state.okLabel
            onClicked: dialog.state.confirm()
        }
    ]
}
