pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Widgets.Pane
import Tillora.Screens.Pos

// The table-service screen: the module top bar (guests' pending orders, the cash shift, the sales
// history, the open tables), then the floor map with the bill of the selected table beside it from
// 980 wide, or under it (520 high, taller when its footer needs it) on narrower windows. Escape closes
// the bill.
Item {
    id: screen
    objectName: "posScreen"
    required property PosScreenState state

    readonly property bool narrow: state.narrow
    readonly property bool billShown: state.tableSelected
    readonly property real gap: TilloraTheme.spacingM

    focus: true
    Keys.onEscapePressed: screen.state.closeBill()
    onWidthChanged: screen.state.setWidth(width)
    Component.onCompleted: screen.state.setWidth(width)
    // The screen holds the keyboard while it is shown, and takes it back when a dialog over it closes.
    Controls.StackView.onActivated: forceActiveFocus()
    Connections {
        target: screen.Window.window
        function onActiveFocusItemChanged() {
            if (screen.visible && screen.Window.window && !screen.Window.window.activeFocusItem)
                screen.forceActiveFocus()
        }
    }

    // The loads start once the first frame is up.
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
        iconName: "card"
        actions: [
            Item {
                implicitWidth: bell.implicitWidth
                implicitHeight: bell.implicitHeight
                TilloraTopBarIconButton {
                    id: bell
                    objectName: "pendingBell"
                    iconName: "bell"
                    onClicked: screen.state.openPendingConfirm()
                }
                Rectangle {
                    objectName: "pendingBadge"
                    visible: screen.state.pendingCount > 0
                    x: bell.width - width / 2 - 2
                    y: -4
                    width: Math.max(16, badgeText.implicitWidth + 8)
                    height: 16
                    radius: 8
                    color: TilloraTheme.errorBright
                    AppText {
                        id: badgeText
                        anchors.centerIn: parent
                        text: screen.state.pendingCount
                        textStyle: TilloraTheme.LabelSmall
                        font.weight: Font.Bold
                        color: TilloraTheme.onPrimary
                    }
                }
            },
            TilloraTopBarButton {
                objectName: "shiftButton"
                text: screen.state.shiftLabel
                active: screen.state.shiftOpen
                danger: !screen.state.shiftOpen
                minWidth: screen.state.shiftMinWidth
                onClicked: screen.state.openShiftDialog()
            },
            TilloraTopBarButton {
                objectName: "historyButton"
                text: screen.state.historyLabel
                toolTip: screen.state.historyLabel
                iconName: "receipt"
                onClicked: screen.state.openOrderHistory()
            },
            TilloraTopBarCountChip {
                objectName: "openTablesChip"
                text: screen.state.openTablesText
            }
        ]
    }

    // One body for both layouts: side by side it does not scroll (the floor and the bill scroll on
    // their own); narrow, the floor takes its full height and the page scrolls.
    Flickable {
        id: body
        objectName: "posBody"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: screen.narrow
                       ? floorArea.height + (screen.billShown ? screen.gap + bill.height : 0) + screen.gap
                       : height
        interactive: screen.narrow && contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: floorArea
            width: screen.narrow || !screen.billShown
                   ? body.width
                   : body.width - billPane.width
            height: screen.narrow
                    ? (screen.state.menuPickerOpen ? 560 : Math.max(floor.implicitHeight, 240))
                    : body.height

            FloorMap {
                id: floor
                anchors.fill: parent
                visible: !screen.state.menuPickerOpen
                floor: screen.state.floor
                scrolls: !screen.narrow
            }

            // The menu picker in the floor map's place: a new panel for every picker the state opens.
            Loader {
                id: pickerLoader
                objectName: "menuPickerLoader"
                anchors.fill: parent
                visible: screen.state.menuPickerOpen

                function showPicker() {
                    if (screen.state.menuPicker)
                        setSource("qrc:/Tillora/Screens/MenuPicker/MenuPickerPanel.qml", { state: screen.state.menuPicker })
                    else
                        source = ""
                }
                Component.onCompleted: showPicker()
                Connections {
                    target: screen.state
                    function onMenuPickerChanged() { pickerLoader.showPicker() }
                }
            }
        }

        // Wide: the bill sits in a pane the cashier can widen or narrow by its handle (its width is
        // remembered); narrow: it lies under the floor at full width.
        ResizablePane {
            id: billPane
            objectName: "billResizablePane"
            visible: !screen.narrow && screen.billShown
            paneId: "fnb"
            minimumWidth: 360
            maximumWidth: 720
            initialWidth: screen.state.billPaneWidth
            availableWidth: body.width
            x: body.width - width
            width: implicitWidth
            height: body.height
        }

        BillPane {
            id: bill
            parent: screen.narrow ? body.contentItem : billPane.paneContent
            visible: screen.billShown
            bill: screen.state.bill
            x: screen.narrow ? screen.gap : 0
            y: screen.narrow ? floorArea.height + screen.gap : screen.gap
            width: screen.narrow ? body.width - 2 * screen.gap : billPane.effectiveWidth - screen.gap
            // Narrow, the page scrolls: the bill grows past 520 rather than hide its footer.
            height: screen.narrow ? Math.max(520, bill.wholeHeight) : body.height - 2 * screen.gap
        }
    }
}
