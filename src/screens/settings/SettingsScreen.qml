pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets.Frame
import Tillora.Screens.Settings

// The settings module: the module top bar ("Cài đặt"; the brand goes back to the launcher) above the
// navigator.
Item {
    id: screen
    objectName: "settingsScreen"
    required property SettingsScreenState state

    // The customer display idles once this page's first frame is up.
    Connections {
        id: firstFrame
        target: screen.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            screen.state.firstFrameShown()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    TilloraModuleTopBar {
        id: bar
        width: parent.width
        state: screen.state.topBar
        title: L10n.t("Cài đặt")
        iconName: "settings"
    }

    SettingsTab {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        state: screen.state.tab
    }
}
