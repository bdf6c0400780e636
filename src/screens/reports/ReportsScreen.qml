pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets.Frame
import Tillora.Screens.Reports

// The report centre: the module top bar (its brand goes back to the management screen) over the
// report tab.
Item {
    id: screen
    objectName: "reportsScreen"
    required property ReportsScreenState state

    // The catalogue's first load once the first frame is up.
    Timer {
        interval: 0
        running: true
        onTriggered: screen.state.start()
    }

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    TilloraModuleTopBar {
        id: bar
        width: parent.width
        state: screen.state.topBar
        title: screen.state.title
        iconName: "bar-chart"
    }

    ReportsTab {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        state: screen.state.tab
    }
}
