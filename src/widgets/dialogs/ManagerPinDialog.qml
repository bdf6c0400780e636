pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Dialogs

// The manager PIN prompt: the action it confirms, a masked digits-only field, cancel and confirm.
// Enter in the field confirms; an empty field keeps the prompt open.
DialogFrame {
    id: dialog
    objectName: "managerPinDialog"
    required property ManagerPinDialogState state

    title: L10n.t("Xác nhận quyền")
    preferredWidth: 420
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppText {
        width: parent.width
        visible: dialog.state.message !== ""
        text: dialog.state.message
        textStyle: TilloraTheme.BodyLarge
        wrapMode: Text.Wrap
    }

    AppTextField {
        id: pinField
        objectName: "pinField"
        width: parent.width
        label: dialog.state.label
        iconName: "lock"
        echoMode: TextInput.Password
        input.passwordCharacter: "•"
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        validator: PinDigitsValidator {}
        onTextChanged: dialog.state.editPin(text)
        onAccepted: dialog.state.confirm()
        Component.onCompleted: forceInputFocus()
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "confirmButton"
            text: L10n.t("Xác nhận")
            onClicked: dialog.state.confirm()
        }
    ]
}
