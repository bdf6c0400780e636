pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.MenuPicker

// The options of a dish: one tick row per option, a note, "Hủy" and "Thêm món". A press outside
// counts as "Hủy".
DialogFrame {
    id: dialog
    objectName: "menuOptionDialog"
    required property MenuOptionDialogState state

    title: state.title
    preferredWidth: 420
    dismissOnScrim: !state.busy
    onDismissed: if (!state.busy) state.cancel()

    Repeater {
        model: dialog.state.options
        delegate: CheckRow {
            required property int index
            required property var modelData
            objectName: "menuOption_" + index
            width: parent ? parent.width : 0
            title: modelData.name
            subtitle: modelData.priceText
            checked: modelData.ticked
            onToggled: dialog.state.toggle(index)
        }
    }

    AppTextField {
        objectName: "menuOptionNote"
        width: parent.width
        placeholderText: dialog.state.noteHint
        text: dialog.state.note
        onTextChanged: dialog.state.note = text
    }

    actions: [
        AppButton {
            objectName: "menuOptionCancel"
            kind: AppButton.Plain
            text: dialog.state.cancelLabel
            enabled: !dialog.state.busy
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "menuOptionAdd"
            text: dialog.state.addLabel
            busy: dialog.state.busy
            onClicked: dialog.state.confirm()
        }
    ]
}
