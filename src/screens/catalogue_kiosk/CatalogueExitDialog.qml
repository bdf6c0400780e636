pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CatalogueKiosk

// The staff exit: the staff password, hidden, numeric; Enter confirms.
DialogFrame {
    id: dialog
    objectName: "catalogueExitDialog"
    required property CatalogueExitDialogState state

    title: L10n.t("Thoát màn hình khách")
    preferredWidth: 420
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppTextField {
        objectName: "catalogueExitPin"
        width: parent.width
        label: L10n.t("Mật khẩu nhân viên")
        iconName: "lock"
        echoMode: TextInput.Password
        input.passwordCharacter: "•"
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        onTextChanged: dialog.state.editPin(text)
        onAccepted: dialog.state.confirm()
        Component.onCompleted: forceInputFocus()
    }

    actions: [
        AppButton {
            objectName: "catalogueExitCancel"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "catalogueExitConfirm"
            text: L10n.t("Thoát")
            onClicked: dialog.state.confirm()
        }
    ]
}
