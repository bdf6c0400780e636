pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// One text field under a title (a station's new name): "Lưu" ends with the text, "Hủy" with nothing.
DialogFrame {
    id: dialog
    objectName: "menuTextPromptDialog"
    required property MenuTextPromptDialogState state

    title: L10n.t(state.title)
    preferredWidth: 360
    onDismissed: state.cancel()

    AppTextField {
        id: field
        objectName: "menuPromptField"
        width: parent.width
        onTextChanged: dialog.state.editText(text)
        onAccepted: dialog.state.confirm()
        Component.onCompleted: {
            text = dialog.state.text
            forceInputFocus()
        }
    }

    actions: [
        AppButton {
            objectName: "menuPromptCancel"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "menuPromptSave"
            text: L10n.t("Lưu")
            onClicked: dialog.state.confirm()
        }
    ]
}
