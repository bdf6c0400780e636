pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.SelfOrder

// The kiosk's table selection, for staff: the module top bar with a reload, then the spinner of a
// load, its error with a retry, or the zones one below the other, each laid out as on the floor.
Item {
    id: screen
    objectName: "selfOrderTableScreen"
    required property SelfOrderTableScreenState state

    // The listener and the first load once the first frame is up.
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
        iconName: "phone"
        actions: [
            TilloraTopBarIconButton {
                objectName: "reloadButton"
                iconName: "refresh"
                toolTip: L10n.t("Tải lại")
                onClicked: screen.state.reload()
            }
        ]
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        AppSpinner {
            objectName: "tablesLoading"
            anchors.centerIn: parent
            size: 36
            color: TilloraTheme.primary
            visible: screen.state.status === LoadStatus.Loading
        }

        InlineMessage {
            objectName: "tablesError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * TilloraTheme.spacingL, 520)
            height: implicitHeight
            visible: screen.state.status === LoadStatus.Failed
            text: screen.state.errorMessage
            error: true
            retryable: true
            onRetry: screen.state.reload()
        }

        ListView {
            id: zoneList
            objectName: "zoneList"
            anchors.fill: parent
            anchors.margins: TilloraTheme.spacingL
            visible: screen.state.status === LoadStatus.Ready
            clip: true
            spacing: TilloraTheme.spacingL
            boundsBehavior: Flickable.StopAtBounds
            model: screen.state.zones
            delegate: SelfOrderZoneSection {
                width: zoneList.width
                onTableTapped: (tableId) => screen.state.tapTable(tableId)
            }
        }
    }
}
