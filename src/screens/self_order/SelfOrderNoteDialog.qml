pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SelfOrder

// The guest's note on a line or a combo component: up to 200 characters, with a counter.
DialogFrame {
    id: dialog
    objectName: "noteDialog"
    required property SelfOrderNoteDialogState state

    title: state.title
    preferredWidth: 480
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppTextField {
        id: noteField
        objectName: "noteField"
        width: parent.width
        placeholderText: L10n.t("Ví dụ: ít đá, không hành, ít cay…")
        maximumLength: dialog.state.maxLength
        onTextChanged: dialog.state.editNote(text)
        onAccepted: dialog.state.confirm()
        Component.onCompleted: {
            text = dialog.state.note
            forceInputFocus()
        }
    }
    AppText {
        objectName: "noteCounter"
        anchors.right: parent.right
        text: noteField.text.length + "/" + dialog.state.maxLength
        textStyle: TilloraTheme.LabelSmall
        muted: true
    }

    actions: [
        AppButton {
            objectName: "noteCancel"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "noteSave"
            text: L10n.t("Lưu")
            onClicked: dialog.state.confirm()
        }
    ]
}
