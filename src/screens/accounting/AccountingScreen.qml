pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Accounting

// The accounting module: the top bar above the operations panel.
Item {
    id: screen
    objectName: "accountingScreen"
    required property AccountingScreenState state

    Timer {
        interval: 0
        running: true
        onTriggered: screen.state.panel.start()
    }

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    TilloraModuleTopBar {
        id: bar
        width: parent.width
        state: screen.state.topBar
        title: L10n.t("Kế toán")
        iconName: "receipt"
    }

    OperationsPanel {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        state: screen.state.panel
    }
}
