pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Dialogs

// The note of an order or an order line: one multi-line field, at most 500 characters.
DialogFrame {
    id: dialog
    objectName: "orderNoteDialog"
    required property OrderNoteDialogState state

    title: L10n.t("Ghi chú")
    preferredWidth: 480
    dismissOnScrim: true
    onDismissed: state.cancel()

    NoteTextArea {
        id: noteField
        objectName: "noteField"
        width: parent.width
        placeholderText: L10n.t("Nhập ghi chú cho đơn hàng")
        onEdited: (text) => {
            const kept = dialog.state.editNote(text)
            if (kept !== text)
                replaceText(kept)
        }
        Component.onCompleted: {
            text = dialog.state.note
            input.cursorPosition = input.length
            forceInputFocus()
        }
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "saveButton"
            text: L10n.t("Lưu")
            onClicked: dialog.state.confirm()
        }
    ]
}
