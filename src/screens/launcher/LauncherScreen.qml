pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Launcher

// The launcher: the greeting, the branch and the title of the module choice.
ScreenFrame {
    id: screen
    objectName: "launcherScreen"
    required property LauncherScreenState state
    contentWidth: 880

    AppText {
        objectName: "greeting"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: screen.state.greeting
        textStyle: TilloraTheme.HeadlineSmall
    }
    AppChip {
        objectName: "branchChip"
        anchors.horizontalCenter: parent.horizontalCenter
        iconName: "store"
        tone: AppChip.Accent
        text: screen.state.branchText
    }
    AppCard {
        width: parent.width
        height: 180
        Column {
            anchors.centerIn: parent
            spacing: TilloraTheme.spacingS
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "grid"
                size: 36
                color: TilloraTheme.primary
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.t("Chọn phân hệ")
                textStyle: TilloraTheme.TitleLarge
            }
        }
    }
}
