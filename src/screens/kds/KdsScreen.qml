pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Kds

// The kitchen's ticket board: the module top bar, the stations with their counts, then the spinner
// of the first load, its error with a retry, the empty message, or the grid of tickets (pull it
// down to load again).
Item {
    id: screen
    objectName: "kdsScreen"
    required property KdsScreenState state

    readonly property real gap: 14
    readonly property int columns: Math.max(1, Math.ceil((grid.width + gap) / (320 + gap)))

    // The socket and the first load once the first frame is up.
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
        iconName: "kitchen"
    }

    ListView {
        id: stationBar
        objectName: "kdsStations"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: TilloraTheme.spacingM
        height: 44
        orientation: ListView.Horizontal
        spacing: TilloraTheme.spacingS
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: screen.state.stations
        delegate: KdsStationButton {
            id: stationButton
            objectName: "station_" + stationButton.key
            height: stationBar.height
            onClicked: screen.state.selectStation(stationButton.key)
        }
    }

    Item {
        id: body
        anchors.top: stationBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.topMargin: TilloraTheme.spacingS

        AppSpinner {
            objectName: "kdsLoading"
            anchors.centerIn: parent
            size: 36
            visible: screen.state.boardView === "loading"
        }

        InlineMessage {
            objectName: "kdsError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * TilloraTheme.spacingL, implicitWidth)
            height: implicitHeight
            visible: screen.state.boardView === "error"
            text: screen.state.errorMessage
            error: true
            retryable: true
            onRetry: screen.state.reload()
        }

        Column {
            objectName: "kdsEmpty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * TilloraTheme.spacingL, 480)
            visible: screen.state.boardView === "empty"
            spacing: TilloraTheme.spacingS
            AppText {
                objectName: "kdsEmptyTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screen.state.emptyTitle
                textStyle: TilloraTheme.TitleMedium
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screen.state.emptyHint
                muted: true
            }
        }

        GridView {
            id: grid
            objectName: "kdsGrid"
            anchors.fill: parent
            anchors.leftMargin: TilloraTheme.spacingM
            anchors.rightMargin: TilloraTheme.spacingM - screen.gap
            visible: screen.state.boardView === "grid"
            clip: true
            cellWidth: (width) / screen.columns
            cellHeight: 230 + screen.gap
            model: screen.state.tickets
            // Pulled down past its top and let go: load again.
            onDragEnded: {
                if (verticalOvershoot < -72)
                    screen.state.reload()
            }
            delegate: Item {
                id: cell
                required property int index
                required property string ticketId
                required property string orderLabel
                required property string tableLabel
                required property string tableZone
                required property string tableCode
                required property string qtyText
                required property string name
                required property bool cancelled
                required property string modsText
                required property string note
                required property string slaText
                required property string timerText
                required property bool late
                required property real progress
                required property color progressColor
                required property color borderColor
                required property real borderWidth
                required property color cardColor
                required property string action
                required property string actionLabel
                required property color actionColor
                required property color actionTextColor
                width: grid.cellWidth
                height: grid.cellHeight
                KdsTicketCard {
                    objectName: "ticket_" + cell.index
                    width: cell.width - screen.gap
                    height: 230
                    index: cell.index
                    ticketId: cell.ticketId
                    orderLabel: cell.orderLabel
                    tableLabel: cell.tableLabel
                    tableZone: cell.tableZone
                    tableCode: cell.tableCode
                    qtyText: cell.qtyText
                    name: cell.name
                    cancelled: cell.cancelled
                    modsText: cell.modsText
                    note: cell.note
                    slaText: cell.slaText
                    timerText: cell.timerText
                    late: cell.late
                    progress: cell.progress
                    progressColor: cell.progressColor
                    borderColor: cell.borderColor
                    borderWidth: cell.borderWidth
                    cardColor: cell.cardColor
                    action: cell.action
                    actionLabel: cell.actionLabel
                    actionColor: cell.actionColor
                    actionTextColor: cell.actionTextColor
                    onActed: (ticketId, action) => screen.state.act(ticketId, action)
                }
            }
        }
    }
}
