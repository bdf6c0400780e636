pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.LoginGate

// Staff sign-in: a card with the logo, the title and the branch.
ScreenFrame {
    id: screen
    objectName: "loginGateScreen"
    required property LoginGateScreenState state
    contentWidth: 560

    AppCard {
        width: parent.width
        height: column.implicitHeight + 2 * padding
        padding: TilloraTheme.spacingXl
        Column {
            id: column
            width: parent.width
            spacing: TilloraTheme.spacingL
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 78
                source: "qrc:/assets/brand/TilloraLogo.png"
                sourceSize.width: 156
                fillMode: Image.PreserveAspectFit
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.t("Đăng nhập nhân viên")
                textStyle: TilloraTheme.HeadlineSmall
            }
            AppChip {
                objectName: "branchChip"
                anchors.horizontalCenter: parent.horizontalCenter
                iconName: "store"
                tone: AppChip.Accent
                text: screen.state.branchText
            }
        }
    }
}
