pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Purchasing

// The purchasing module: the top bar with "Nhà cung cấp", the tabs of receipts and returns, and the
// list of the chosen tab (a spinner until the warehouses came, their failure with a retry instead).
Item {
    id: screen
    objectName: "purchaseScreen"
    required property PurchaseScreenState state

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
        title: L10n.t("Mua hàng")
        iconName: "cart"
        actions: [
            TilloraTopBarButton {
                objectName: "suppliersButton"
                text: L10n.t("Nhà cung cấp")
                toolTip: L10n.t("Nhà cung cấp")
                iconName: "person"
                onClicked: screen.state.openSuppliers()
            }
        ]
    }

    Rectangle {
        id: tabBar
        objectName: "purchaseTabs"
        anchors.top: bar.bottom
        width: parent.width
        height: 48
        color: TilloraTheme.surface
        Row {
            anchors.left: parent.left
            anchors.leftMargin: TilloraTheme.spacingL
            height: parent.height
            spacing: TilloraTheme.spacingL
            Repeater {
                model: [{ key: "in", label: "Nhập hàng" }, { key: "return", label: "Trả hàng nhập" }]
                delegate: Item {
                    id: tabItem
                    required property var modelData
                    readonly property bool chosen: screen.state.tab === modelData.key
                    objectName: "tab_" + modelData.key
                    width: tabLabel.implicitWidth + 2 * TilloraTheme.spacingM
                    height: tabBar.height
                    AppText {
                        id: tabLabel
                        anchors.centerIn: parent
                        text: L10n.t(tabItem.modelData.label)
                        textStyle: TilloraTheme.TitleSmall
                        color: tabItem.chosen ? TilloraTheme.primary : TilloraTheme.textMuted
                        font.weight: tabItem.chosen ? Font.Bold : Font.Medium
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 3
                        visible: tabItem.chosen
                        color: TilloraTheme.primary
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: screen.state.chooseTab(tabItem.modelData.key)
                    }
                }
            }
        }
    }
    Rectangle {
        id: divider
        anchors.top: tabBar.bottom
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }

    Item {
        id: body
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        AppSpinner {
            anchors.centerIn: parent
            visible: screen.state.status === LoadStatus.Loading
        }
        InlineMessage {
            objectName: "warehouseError"
            anchors.fill: parent
            anchors.margins: 40
            visible: screen.state.status === LoadStatus.Failed
            text: screen.state.errorMessage
            error: true
            retryable: true
            onRetry: screen.state.reload()
        }
        // A new list (another tab) is a new page: its search box and filters start afresh.
        Repeater {
            model: screen.state.list ? [screen.state.list] : []
            delegate: PurchaseDocListPage {
                required property PurchaseDocListState modelData
                width: body.width
                height: body.height
                state: modelData
            }
        }
    }
}
