pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Warehouse

// The warehouse module: the top bar, the warehouse bar of pills, the feature bar of four groups, and
// the chosen feature's body: the stock table, lots, history or documents of the current warehouse
// (a spinner on the first load, the failure with its retry in their place), or a feature's own page.
Item {
    id: screen
    objectName: "warehouseScreen"
    required property WarehouseScreenState state

    // The first load once the first frame is up.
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
        title: L10n.t("Kho hàng")
        iconName: "store"
    }

    // The warehouse bar.
    Rectangle {
        id: khoBar
        objectName: "warehouseBar"
        anchors.top: bar.bottom
        width: parent.width
        height: 52
        color: TilloraTheme.surface
        AppIcon {
            id: khoIcon
            anchors.left: parent.left
            anchors.leftMargin: TilloraTheme.spacingL
            anchors.verticalCenter: parent.verticalCenter
            name: "store"
            size: 20
            color: TilloraTheme.textMuted
        }
        AppText {
            id: khoLabel
            anchors.left: khoIcon.right
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Kho") + ":"
            font.weight: Font.Bold
        }
        ListView {
            id: pills
            objectName: "warehousePills"
            anchors.left: khoLabel.right
            anchors.leftMargin: TilloraTheme.spacingM
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingL
            anchors.verticalCenter: parent.verticalCenter
            height: TilloraTheme.touchTarget
            orientation: ListView.Horizontal
            spacing: TilloraTheme.spacingS
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: screen.state.warehouses
            delegate: WhPill {
                required property var modelData
                objectName: "warehousePill_" + modelData.id
                name: modelData.name
                selected: modelData.selected
                onClicked: screen.state.selectWarehouse(modelData.id)
            }
        }
        ScrollHint {
            flickable: pills
            orientation: Qt.Horizontal
        }
    }
    Rectangle {
        id: khoDivider
        anchors.top: khoBar.bottom
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }

    // The feature bar.
    Rectangle {
        id: featureBar
        objectName: "featureBar"
        anchors.top: khoDivider.bottom
        width: parent.width
        height: 64
        color: TilloraTheme.surface
        Flickable {
            id: featureScroller
            anchors.fill: parent
            anchors.leftMargin: TilloraTheme.spacingL
            contentWidth: groups.implicitWidth + TilloraTheme.spacingL
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: groups
                height: featureScroller.height
                spacing: TilloraTheme.spacingM
                Repeater {
                    model: screen.state.featureGroups
                    delegate: Row {
                        id: group
                        required property var modelData
                        required property int index
                        height: groups.height
                        spacing: TilloraTheme.spacingM
                        Rectangle {
                            visible: group.index > 0
                            width: 1
                            height: parent.height - 2 * TilloraTheme.spacingM
                            anchors.verticalCenter: parent.verticalCenter
                            color: TilloraTheme.cardBorder
                        }
                        Column {
                            anchors.bottom: parent.bottom
                            spacing: 2
                            AppText {
                                text: group.modelData.title.toUpperCase()
                                textStyle: TilloraTheme.LabelSmall
                                muted: true
                                font.weight: Font.Bold
                            }
                            Row {
                                spacing: TilloraTheme.spacingXs
                                Repeater {
                                    model: group.modelData.tabs
                                    delegate: T.AbstractButton {
                                        id: tab
                                        required property var modelData
                                        readonly property bool current: modelData.key === screen.state.feature
                                        objectName: "featureTab_" + modelData.key
                                        implicitHeight: TilloraTheme.touchTarget
                                        implicitWidth: Math.max(TilloraTheme.touchTarget,
                                                                implicitContentWidth + 2 * TilloraTheme.spacingS)
                                        contentItem: AppText {
                                            text: tab.modelData.label
                                            font.weight: tab.current ? Font.Bold : Font.Medium
                                            color: tab.current ? WarehouseLook.accent : TilloraTheme.textMuted
                                            horizontalAlignment: Text.AlignHCenter
                                            verticalAlignment: Text.AlignVCenter
                                        }
                                        Rectangle {
                                            visible: tab.current
                                            anchors.bottom: parent.bottom
                                            width: parent.width
                                            height: 3
                                            color: WarehouseLook.accent
                                        }
                                        onClicked: screen.state.selectFeature(modelData.key)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
        ScrollHint {
            flickable: featureScroller
            orientation: Qt.Horizontal
        }
        // Arrows at the ends while more features wait there: they show that the bar scrolls, and go.
        Repeater {
            model: [{ key: "back", icon: "back" }, { key: "more", icon: "forward" }]
            delegate: Rectangle {
                id: arrow
                required property var modelData
                readonly property bool back: modelData.key === "back"
                readonly property real room: featureScroller.contentWidth - featureScroller.width
                x: back ? 0 : featureBar.width - width
                width: TilloraTheme.touchTarget
                height: featureBar.height
                color: TilloraTheme.surface
                visible: back ? featureScroller.contentX > 1 : featureScroller.contentX < room - 1
                AppIconButton {
                    objectName: "featureScroll_" + arrow.modelData.key
                    anchors.centerIn: parent
                    width: TilloraTheme.touchTarget
                    height: TilloraTheme.touchTarget
                    iconName: arrow.modelData.icon
                    iconColor: WarehouseLook.accent
                    toolTip: arrow.back ? L10n.t("Xem các mục trước") : L10n.t("Xem thêm các mục")
                    onClicked: {
                        const step = featureScroller.width * 0.7
                        featureScroller.contentX = arrow.back ? Math.max(0, featureScroller.contentX - step)
                                                              : Math.min(arrow.room, featureScroller.contentX + step)
                    }
                }
            }
        }
    }
    Rectangle {
        id: featureDivider
        anchors.top: featureBar.bottom
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }

    Item {
        id: body
        objectName: "warehouseBody"
        anchors.top: featureDivider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        readonly property string view: screen.state.bodyView

        AppSpinner {
            objectName: "warehouseLoading"
            anchors.centerIn: parent
            size: 36
            visible: body.view === "loading"
        }
        InlineMessage {
            objectName: "warehouseError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 80, implicitWidth)
            height: implicitHeight
            visible: body.view === "error"
            text: screen.state.errorMessage
            error: true
            retryable: true
            onRetry: screen.state.retry()
        }
        WarehouseStockView {
            anchors.fill: parent
            visible: body.view === "stock"
            state: screen.state
            scanScope: screen
        }
        WarehouseLotsView {
            anchors.fill: parent
            visible: body.view === "lots"
            state: screen.state
        }
        WarehouseHistoryView {
            anchors.fill: parent
            visible: body.view === "hist"
            state: screen.state
        }
        WarehouseDocsView {
            anchors.fill: parent
            visible: body.view === "docs"
            state: screen.state
        }
        // The transfer and internal-use lists; their form covers the whole screen.
        Repeater {
            model: screen.state.docPage ? [screen.state.docPage] : []
            delegate: WarehouseDocPage {
                required property WarehouseDocPageState modelData
                width: body.width
                height: body.height
                state: modelData
                formLayer: screen
            }
        }
        // A feature's own page, made anew whenever its key changes and kept while it stays.
        Repeater {
            model: screen.state.pageKey === "" || screen.state.priceBookPage || screen.state.pageKey === "transfer"
                   || screen.state.pageKey === "internal" ? [] : [screen.state.pageKey]
            delegate: Item {
                id: featurePage
                required property string modelData
                readonly property bool stocktake: modelData === "stocktake" && screen.state.pageState !== null
                // Only the list made for this feature: for a moment the screen still holds the old one.
                readonly property bool purchase: (modelData === "purchase_in" || modelData === "purchase_return")
                                                 && screen.state.pageState !== null && screen.state.pageStateKey === modelData
                width: body.width
                height: body.height
                // The page keeps the state it was made with until the page itself goes.
                Repeater {
                    model: featurePage.stocktake ? [screen.state.pageState] : []
                    delegate: StocktakePage {
                        required property var modelData
                        width: featurePage.width
                        height: featurePage.height
                        state: modelData as StocktakePageState
                    }
                }
                // The purchasing module's list, which this module cannot import (it builds on this one).
                Repeater {
                    model: featurePage.purchase ? [screen.state.pageState] : []
                    delegate: Loader {
                        required property var modelData
                        width: featurePage.width
                        height: featurePage.height
                        Component.onCompleted: setSource("qrc:/Tillora/Screens/Purchasing/PurchaseDocListPage.qml",
                                                         { "state": modelData })
                    }
                }
                WarehouseFeaturePage {
                    anchors.fill: parent
                    visible: !featurePage.stocktake && !featurePage.purchase
                    featureKey: featurePage.modelData
                    title: screen.state.pageTitle
                }
            }
        }
        Repeater {
            model: screen.state.priceBookPage ? [screen.state.priceBookPage] : []
            delegate: PriceBookPage {
                required property PriceBookPageState modelData
                width: body.width
                height: body.height
                state: modelData
            }
        }
    }
}
