pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SelfOrder

// The staff exit's prompt: the guest-device PIN, hidden, at most eight characters; Enter confirms.
DialogFrame {
    id: dialog
    objectName: "staffPinDialog"
    required property SelfOrderStaffPinDialogState state

    title: L10n.t("Nhân viên thoát kiosk")
    preferredWidth: 420
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppTextField {
        id: pinField
        objectName: "staffPinField"
        width: parent.width
        label: L10n.t("Mật khẩu thiết bị khách")
        iconName: "lock"
        echoMode: TextInput.Password
        input.passwordCharacter: "•"
        maximumLength: dialog.state.maxLength
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        onTextChanged: dialog.state.editPin(text)
        onAccepted: dialog.state.confirm()
        Component.onCompleted: forceInputFocus()
    }

    actions: [
        AppButton {
            objectName: "staffPinCancel"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "staffPinConfirm"
            text: L10n.t("Xác nhận")
            onClicked: dialog.state.confirm()
        }
    ]
}
