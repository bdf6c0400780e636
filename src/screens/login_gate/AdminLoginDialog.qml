pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.LoginGate

// The administrator sign-in: "Đóng", the title, the user name (typed on the keyboard), the dots, the
// pad (the PIN comes from the pad only) and "ĐĂNG NHẬP". Compact on windows lower than 800.
DialogFrame {
    id: dialog
    objectName: "adminLoginDialog"
    required property AdminLoginDialogState state

    readonly property bool compact: height < 800

    preferredWidth: 450
    onDismissed: state.cancel()

    AppButton {
        objectName: "adminCloseButton"
        kind: AppButton.Plain
        iconName: "close"
        text: L10n.t("Đóng")
        onClicked: dialog.state.cancel()
    }
    Column {
        width: parent.width
        spacing: TilloraTheme.spacingXs
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("Đăng nhập quản trị")
            textStyle: TilloraTheme.HeadlineSmall
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("Nhập tài khoản và mã PIN quản trị viên")
            muted: true
            wrapMode: Text.Wrap
        }
    }
    AppTextField {
        objectName: "adminUsernameField"
        width: parent.width
        label: L10n.t("Tài khoản")
        iconName: "person"
        text: dialog.state.username
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        onTextChanged: dialog.state.username = text
        onAccepted: dialog.state.confirm()
        Component.onCompleted: forceInputFocus()
    }
    Item {
        width: parent.width
        height: dialog.compact ? 0 : TilloraTheme.spacingXs
    }
    PinDots {
        objectName: "adminPinDots"
        anchors.horizontalCenter: parent.horizontalCenter
        length: dialog.state.pinLength
        filled: dialog.state.digitCount
    }
    PinPad {
        objectName: "adminPinPad"
        anchors.horizontalCenter: parent.horizontalCenter
        compact: dialog.compact
        onKeyPressed: (key) => dialog.state.press(key)
    }
    AppButton {
        objectName: "adminSubmitButton"
        width: parent.width
        text: L10n.t("ĐĂNG NHẬP")
        onClicked: dialog.state.confirm()
    }
}
