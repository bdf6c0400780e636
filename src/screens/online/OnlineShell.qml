pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Online

// The online sales module: the top bar, the sidebar of sections and the section in front. From 900
// wide the sidebar stands at the left (210 wide); narrower, the section takes the whole width and the
// sidebar waits in a drawer that a swipe from the left edge pulls out (choosing an entry closes it).
Item {
    id: screen
    objectName: "onlineShell"
    required property OnlineShellState state
    // Exactly 900 is wide.
    readonly property bool wide: width >= 900

    onWideChanged: {
        if (wide)
            drawer.close()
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
        iconName: "globe"
    }

    Rectangle {
        id: sideColumn
        objectName: "onlineSidebarColumn"
        visible: screen.wide
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: visible ? 210 : 0
        color: TilloraTheme.surface

        OnlineSidebar {
            objectName: "onlineSidebar"
            anchors.fill: parent
            anchors.rightMargin: 1
            items: screen.state.navItems
            title: screen.state.sidebarTitle
            onChosen: (key) => screen.state.go(key)
        }
        Rectangle {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 1
            color: TilloraTheme.cardBorder
        }
    }

    Item {
        id: body
        objectName: "onlineBody"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: sideColumn.right
        anchors.right: parent.right

        // Only the section in front is shown; its state drops what it was loading when it is left.
        OnlineOverviewSection {
            anchors.fill: parent
            visible: screen.state.section === "overview"
            state: screen.state.overview
        }
        OnlineChatSection {
            anchors.fill: parent
            visible: screen.state.section === "chat"
            state: screen.state.chat
        }
        OnlineReconSection {
            anchors.fill: parent
            visible: screen.state.section === "reconciliation"
            state: screen.state.reconciliation
        }
        OnlineConnectSection {
            anchors.fill: parent
            visible: screen.state.section === "channels"
            state: screen.state.channels
        }
        OnlineOrdersSection {
            anchors.fill: parent
            visible: screen.state.section === "orders"
            state: screen.state.orders
        }
        OnlineLinksSection {
            anchors.fill: parent
            visible: screen.state.section === "products"
            state: screen.state.products
        }
    }

    T.Drawer {
        id: drawer
        objectName: "onlineDrawer"
        y: bar.height
        width: Math.min(260, screen.width * 0.8)
        height: screen.height - bar.height
        edge: Qt.LeftEdge
        interactive: !screen.wide
        modal: true
        dragMargin: 24

        background: Rectangle {
            color: TilloraTheme.surface
        }
        T.Overlay.modal: Rectangle {
            color: TilloraTheme.scrim
        }
        contentItem: OnlineSidebar {
            objectName: "onlineDrawerSidebar"
            items: screen.state.navItems
            title: screen.state.sidebarTitle
            onChosen: (key) => {
                screen.state.go(key)
                drawer.close()
            }
        }
    }
}
