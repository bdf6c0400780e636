pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.ForceChangePin

// The forced PIN change: a card with the shield, the title, why, the three PIN fields, the refusal in
// red, "Đổi PIN & tiếp tục" and "Đăng xuất". Enter in a field submits. The system's back request is
// refused: this page is left by changing the PIN or signing out.
ScreenFrame {
    id: screen
    objectName: "forceChangePinScreen"
    required property ForceChangePinScreenState state
    contentWidth: 420
    focus: true

    Keys.onBackPressed: (event) => { event.accepted = true }

    AppCard {
        width: parent.width
        height: column.implicitHeight + 2 * padding
        padding: TilloraTheme.spacingXl

        Column {
            id: column
            width: parent.width
            spacing: TilloraTheme.spacingL

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 64
                height: 64
                radius: 32
                color: TilloraTheme.primaryContainer
                AppIcon {
                    anchors.centerIn: parent
                    name: "shield"
                    size: 36
                    color: TilloraTheme.primary
                }
            }
            AppText {
                objectName: "forceChangePinTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: L10n.t("Đổi mã PIN mặc định")
                textStyle: TilloraTheme.HeadlineSmall
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: L10n.t("Tài khoản Admin đang dùng mã PIN mặc định. Vì an toàn của cửa hàng, hãy đặt mã PIN mới trước khi tiếp tục.")
                muted: true
                wrapMode: Text.Wrap
            }

            PinField {
                id: currentPin
                objectName: "currentPinField"
                width: parent.width
                label: L10n.t("Mã PIN hiện tại")
                text: screen.state.currentPin
                onTextChanged: screen.state.currentPin = text
                onAccepted: screen.state.submit()
                // Typing starts here once the page is on screen (it is placed after it is made).
                Timer {
                    interval: 0
                    running: true
                    onTriggered: currentPin.forceInputFocus()
                }
            }
            PinField {
                objectName: "newPinField"
                width: parent.width
                label: L10n.t("Mã PIN mới (4–6 số)")
                text: screen.state.newPin
                onTextChanged: screen.state.newPin = text
                onAccepted: screen.state.submit()
            }
            PinField {
                objectName: "repeatPinField"
                width: parent.width
                label: L10n.t("Nhập lại mã PIN mới")
                text: screen.state.repeatPin
                onTextChanged: screen.state.repeatPin = text
                onAccepted: screen.state.submit()
            }

            InlineMessage {
                objectName: "pinChangeError"
                width: parent.width
                height: implicitHeight
                visible: screen.state.errorText !== ""
                text: screen.state.errorText
                error: true
            }

            AppButton {
                objectName: "changePinButton"
                width: parent.width
                text: L10n.t("Đổi PIN & tiếp tục")
                busy: screen.state.busy
                onClicked: screen.state.submit()
            }
            AppButton {
                objectName: "logoutButton"
                anchors.horizontalCenter: parent.horizontalCenter
                kind: AppButton.Plain
                iconName: "logout"
                text: L10n.t("Đăng xuất")
                enabled: !screen.state.busy
                onClicked: screen.state.logout()
            }
        }
    }
}
