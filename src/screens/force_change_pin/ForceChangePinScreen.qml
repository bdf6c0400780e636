pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.ForceChangePin

// The forced PIN change: a card with the shield, the title, why, and the account.
ScreenFrame {
    id: screen
    objectName: "forceChangePinScreen"
    required property ForceChangePinScreenState state
    contentWidth: 420

    AppCard {
        width: parent.width
        height: column.implicitHeight + 2 * padding
        padding: TilloraTheme.spacingXl
        Column {
            id: column
            width: parent.width
            spacing: TilloraTheme.spacingL
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "shield"
                size: 44
                color: TilloraTheme.primary
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: L10n.t("Đổi mã PIN mặc định")
                textStyle: TilloraTheme.HeadlineSmall
                wrapMode: Text.Wrap
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: L10n.t("Tài khoản Admin đang dùng mã PIN mặc định. Vì an toàn của cửa hàng, hãy đặt mã PIN mới trước khi tiếp tục.")
                muted: true
                wrapMode: Text.Wrap
            }
            AppChip {
                objectName: "accountChip"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: screen.state.accountName !== ""
                iconName: "person"
                text: screen.state.accountName
            }
        }
    }
}
