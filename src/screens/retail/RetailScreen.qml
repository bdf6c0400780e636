pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Widgets.Pane
import Tillora.Screens.Retail

// The retail counter: the module top bar (shift and history buttons), the sale tabs, the shift strip
// while selling is locked, then the products with the cart in a pane beside them from
// 980 wide (the cashier can widen or narrow it), or under them at 360 high on narrower windows.
Item {
    id: screen
    objectName: "retailScreen"
    required property RetailScreenState state

    readonly property bool narrow: state.narrow

    onWidthChanged: screen.state.setWidth(width)
    Component.onCompleted: screen.state.setWidth(width)
    Controls.StackView.onActivated: products.focusSearch()

    // The socket once the first frame is up; the search field takes the scanner's keys.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            screen.state.start()
            products.focusSearch()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    // A scan while a button has the focus (after a dialog closed) still reaches the search.
    ScannerKeys {
        objectName: "retailScannerKeys"
        onScanned: (code) => {
            screen.state.submitSearch(code)
            products.focusSearch()
        }
    }

    TilloraModuleTopBar {
        id: bar
        width: parent.width
        state: screen.state.topBar
        title: screen.state.title
        iconName: "cart"
        actions: [
            TilloraTopBarButton {
                objectName: "retailShiftButton"
                text: screen.state.shiftText
                active: screen.state.shiftOpen
                danger: !screen.state.shiftOpen
                onClicked: screen.state.openShiftDialog()
            },
            TilloraTopBarButton {
                objectName: "retailHistoryButton"
                text: L10n.t("Lịch sử / Đổi trả")
                toolTip: L10n.t("Lịch sử / Đổi trả")
                iconName: "receipt"
                onClicked: screen.state.openHistory()
            }
        ]
    }

    RetailTabBar {
        id: tabBar
        anchors.top: bar.bottom
        width: parent.width
        state: screen.state
    }

    // Selling needs an open shift: a tap opens the shift dialog.
    Rectangle {
        id: lockStrip
        objectName: "retailShiftStrip"
        anchors.top: tabBar.bottom
        width: parent.width
        visible: screen.state.salesLocked
        height: visible ? 40 : 0
        color: TilloraTheme.errorContainer
        Row {
            x: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            spacing: TilloraTheme.spacingS
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "lock"
                size: 18
                color: TilloraTheme.error
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("Cần mở ca làm việc trước khi bán retail.")
                color: TilloraTheme.error
                font.weight: Font.DemiBold
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: screen.state.openShiftDialog()
        }
    }

    Item {
        id: body
        anchors.top: lockStrip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        ProductArea {
            id: products
            state: screen.state
            x: 0
            y: 0
            width: screen.narrow ? body.width : body.width - cartPane.width
            height: screen.narrow ? body.height - 361 : body.height
        }

        Rectangle {
            objectName: "retailDivider"
            visible: screen.narrow
            y: products.height
            width: body.width
            height: 1
            color: TilloraTheme.cardBorder
        }

        ResizablePane {
            id: cartPane
            objectName: "retailResizablePane"
            visible: !screen.narrow
            paneId: "retail"
            minimumWidth: 360
            maximumWidth: 760
            initialWidth: 500
            availableWidth: body.width
            x: body.width - width
            width: screen.narrow ? 0 : implicitWidth
            height: body.height
        }

        RetailSaleCartView {
            parent: screen.narrow ? body : cartPane.paneContent
            visible: !screen.state.returnTab && !screen.state.canonical.active
            state: screen.state
            x: 0
            y: screen.narrow ? body.height - 360 : 0
            width: screen.narrow ? body.width : cartPane.effectiveWidth
            height: screen.narrow ? 360 : body.height
        }

        // A return tab shows its return panel in the cart's place.
        RetailReturnView {
            parent: screen.narrow ? body : cartPane.paneContent
            visible: screen.state.returnTab
            state: screen.state
            x: 0
            y: screen.narrow ? body.height - 360 : 0
            width: screen.narrow ? body.width : cartPane.effectiveWidth
            height: screen.narrow ? 360 : body.height
        }

        // A tab backed by a server-held order shows that order instead (made only then).
        Loader {
            parent: screen.narrow ? body : cartPane.paneContent
            active: screen.state.canonical.active
            x: 0
            y: screen.narrow ? body.height - 360 : 0
            width: screen.narrow ? body.width : cartPane.effectiveWidth
            height: screen.narrow ? 360 : body.height
            // Qt 6.4 cannot load a bound inline component here: the file, with its state.
            Component.onCompleted: setSource("RetailCanonicalPanel.qml", {"state": screen.state})
        }
    }
}
