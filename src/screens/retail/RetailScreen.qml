pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Widgets.Pane
import Tillora.Screens.Retail

// The retail counter: the module top bar, then the products with the cart in a pane beside them from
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

    TilloraModuleTopBar {
        id: bar
        width: parent.width
        state: screen.state.topBar
        title: screen.state.title
        iconName: "cart"
    }

    Item {
        id: body
        anchors.top: bar.bottom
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

        RetailCartPane {
            parent: screen.narrow ? body : cartPane.paneContent
            state: screen.state
            x: 0
            y: screen.narrow ? body.height - 360 : 0
            width: screen.narrow ? body.width : cartPane.effectiveWidth
            height: screen.narrow ? 360 : body.height
        }
    }
}
