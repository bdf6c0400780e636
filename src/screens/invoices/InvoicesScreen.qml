pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Invoices

// The e-invoice module: the top bar, the seven key figures in rows of five, the status chips (sliding
// sideways when the window is narrow) and the search, a divider, then the first load's spinner, its
// error with a retry, "Chưa có hóa đơn nào", or the bills (pull down to reload) with the expanded one's
// detail and "Xem thêm lịch sử" at the end.
Item {
    id: screen
    objectName: "invoicesScreen"
    required property InvoicesScreenState state

    Timer {
        interval: 0
        running: true
        onTriggered: screen.state.start()
    }
    Component.onDestruction: screen.state.close()

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    TilloraModuleTopBar {
        id: bar
        width: parent.width
        state: screen.state.topBar
        title: screen.state.title
        iconName: "document"
    }

    Flow {
        id: kpiStrip
        objectName: "invoicesKpis"
        anchors.top: bar.bottom
        anchors.topMargin: TilloraTheme.spacingL
        x: TilloraTheme.spacingL
        width: screen.width - 2 * TilloraTheme.spacingL
        spacing: 12
        readonly property real cardWidth: Math.max(120, (screen.width - 48) / 5 - 12)
        Repeater {
            model: screen.state.kpis
            delegate: KpiCard {
                required property var modelData
                objectName: "invoicesKpi_" + modelData.key
                width: kpiStrip.cardWidth
                label: modelData.label
                value: modelData.value
                accent: modelData.tone === "green" ? TilloraTheme.success
                        : modelData.tone === "red" ? TilloraTheme.stateRed
                        : modelData.tone === "grey" ? TilloraTheme.textFaint : TilloraTheme.text
            }
        }
    }

    // The chips scroll sideways when the window is narrow; the search stays in sight at the right.
    Item {
        id: filterRow
        objectName: "invoicesFilters"
        anchors.top: kpiStrip.bottom
        anchors.topMargin: TilloraTheme.spacingM
        width: screen.width
        height: Math.max(TilloraTheme.touchTarget, search.height)

        Flickable {
            id: chipStrip
            objectName: "invoicesChips"
            width: search.x - TilloraTheme.spacingS
            height: parent.height
            contentWidth: chipRow.width + TilloraTheme.spacingL
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: chipRow
                x: TilloraTheme.spacingL
                height: parent.height
                spacing: TilloraTheme.spacingS
                Repeater {
                    model: screen.state.statusChips
                    delegate: AppChip {
                        id: chip
                        required property var modelData
                        objectName: "statusChip_" + (modelData.key === "" ? "all" : modelData.key)
                        implicitHeight: TilloraTheme.touchTarget
                        y: (chipRow.height - height) / 2
                        text: modelData.label
                        tone: modelData.selected ? AppChip.Accent : AppChip.Neutral
                        TapHandler { onTapped: screen.state.chooseStatus(chip.modelData.key) }
                    }
                }
            }
        }

        ScrollHint {
            flickable: chipStrip
            orientation: Qt.Horizontal
            fadeColor: TilloraTheme.pageBackground
        }

        AppTextField {
            id: search
            objectName: "invoicesSearch"
            // Beside the chips while they fit; otherwise at the right edge, the chips scrolling beside it.
            x: Math.min(chipRow.x + chipRow.width + TilloraTheme.spacingS, parent.width - width - TilloraTheme.spacingL)
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(300, parent.width / 2)
            iconName: "search"
            placeholderText: L10n.t("Tìm số HĐ, khách, MST…")
            text: screen.state.query
            onTextChanged: screen.state.setQuery(text)
        }
    }

    Rectangle {
        id: divider
        anchors.top: filterRow.bottom
        anchors.topMargin: TilloraTheme.spacingM
        width: screen.width
        height: 1
        color: TilloraTheme.cardBorder
    }

    ListBody {
        id: body
        anchors.top: divider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        name: "invoices"
        view: screen.state.bodyView
        errorText: screen.state.errorMessage
        emptyText: L10n.t("Chưa có hóa đơn nào")
        onRetry: screen.state.reload()

        ListView {
            id: list
            objectName: "invoicesList"
            anchors.fill: parent
            anchors.margins: 16
            clip: true
            spacing: 8
            model: screen.state.rows
            onDragEnded: {
                if (verticalOvershoot < -72)
                    screen.state.reload()
            }

            delegate: Column {
                id: entry
                required property string orderId
                required property string billText
                required property string invoiceText
                required property string statusLabel
                required property string statusTone
                required property string returnBadge
                required property string subtitle
                required property string totalText
                required property bool expanded
                required property int index
                width: list.width
                spacing: 0

                InvoiceRow {
                    objectName: "invoiceRow_" + entry.orderId
                    width: entry.width
                    billText: entry.billText
                    invoiceText: entry.invoiceText
                    statusLabel: entry.statusLabel
                    statusTone: entry.statusTone
                    returnBadge: entry.returnBadge
                    subtitle: entry.subtitle
                    totalText: entry.totalText
                    expanded: entry.expanded
                    onTapped: screen.state.tapRow(entry.orderId)
                }
                InvoiceDetail {
                    width: entry.width
                    shown: entry.expanded
                    state: screen.state
                }
                // The list's last entry (not its footer: a view's footer is never made in a file with
                // bound components).
                Item {
                    width: entry.width
                    visible: entry.index === list.count - 1 && screen.state.showMore
                    height: visible ? moreButton.height + 2 * TilloraTheme.spacingL : 0
                    AppButton {
                        id: moreButton
                        objectName: "loadMoreButton"
                        anchors.centerIn: parent
                        kind: AppButton.Outlined
                        iconName: "download"
                        busy: screen.state.loadingMore
                        text: L10n.t("Xem thêm lịch sử")
                        onClicked: screen.state.loadMore()
                    }
                }
            }

        }
        ScrollHint {
            flickable: list
            visible: list.visible && scrolls
            fadeColor: TilloraTheme.pageBackground
        }
    }
}
