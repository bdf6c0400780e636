pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.Shift

// "Cảnh báo Compliance": the server's refusal to close, and a manager's PIN to queue the failed
// e-invoices for later and close anyway.
DialogFrame {
    id: dialog
    objectName: "compliancePinDialog"
    required property CompliancePinDialogState state

    preferredWidth: 480
    dismissOnScrim: true
    onDismissed: state.cancel()

    Row {
        spacing: TilloraTheme.spacingS
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "alert"
            size: 26
            color: TilloraTheme.error
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Cảnh báo Compliance")
            textStyle: TilloraTheme.TitleLarge
        }
    }
    AppText {
        objectName: "complianceRefusal"
        width: parent.width
        text: dialog.state.refusal
        wrapMode: Text.Wrap
    }
    AppText {
        width: parent.width
        text: L10n.t("Nhập PIN Quản lý để xác nhận đưa các hóa đơn lỗi vào hàng đợi gửi lại sau và kết ca:")
        textStyle: TilloraTheme.TitleSmall
        wrapMode: Text.Wrap
    }
    AppTextField {
        id: pinField
        objectName: "managerPinField"
        width: parent.width
        label: L10n.t("Mã PIN Quản lý")
        echoMode: TextInput.Password
        input.passwordCharacter: "•"
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        onAccepted: dialog.state.submit(pinField.text)
        Component.onCompleted: forceInputFocus()
    }

    actions: [
        AppButton {
            objectName: "cancelPinButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "overrideCloseButton"
            text: L10n.t("Bỏ qua & Kết ca")
            danger: true
            onClicked: dialog.state.submit(pinField.text)
        }
    ]
}
