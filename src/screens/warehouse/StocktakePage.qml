pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Warehouse

// The stocktakes of the warehouse screen: the status and warehouse filters at the left, the search
// and "Kiểm kho" above the table of counts; a tapped count unfolds with its lines and, for a draft,
// "Hủy phiếu", "Mở phiếu" and "Cân bằng kho".
Rectangle {
    id: page
    objectName: "stocktakePage"
    required property StocktakePageState state
    // Below this width the table needs the room of the filter column: the filters then open over
    // the table, below the toolbar, only when asked for.
    readonly property bool wide: width >= 1000
    property bool narrowFilters: false
    readonly property bool filtersShown: wide ? state.sidebarShown : narrowFilters
    readonly property bool compact: width < 1200
    readonly property real codeWidth: compact ? 100 : 124
    readonly property real timeWidth: compact ? 104 : 132
    readonly property real numberWidth: compact ? 72 : 104
    color: TilloraTheme.pageBackground

    Component.onCompleted: page.state.start()

    function deltaColor(kind) {
        return kind === "up" ? WarehouseLook.fine : kind === "down" ? WarehouseLook.expired : TilloraTheme.text
    }

    AppSpinner {
        objectName: "stocktakeLoading"
        anchors.centerIn: parent
        size: 36
        visible: page.state.firstLoading
    }
    InlineMessage {
        objectName: "stocktakeError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, implicitWidth)
        height: implicitHeight
        visible: !page.state.firstLoading && page.state.errorMessage !== ""
        text: page.state.errorMessage
        error: true
        retryable: true
        onRetry: page.state.reload()
    }

    Item {
        anchors.fill: parent
        visible: !page.state.firstLoading && page.state.errorMessage === ""

        KvSidebar {
            id: sidebar
            objectName: "stocktakeFilters"
            visible: page.filtersShown
            z: 3
            y: page.wide ? 0 : toolbar.height
            width: visible || !page.wide ? implicitWidth : 0
            height: parent.height - y

            KvFilterGroup {
                title: L10n.t("Trạng thái")
                Repeater {
                    model: page.state.statusOptions
                    delegate: KvCheckOption {
                        required property var modelData
                        objectName: "stocktakeStatus_" + modelData.key
                        label: modelData.label
                        ticked: modelData.ticked
                        onChanged: value => page.state.tickStatus(modelData.key, value)
                    }
                }
            }
            KvFilterGroup {
                title: L10n.t("Kho hàng")
                Repeater {
                    model: page.state.warehouseOptions
                    delegate: KvRadioOption {
                        required property var modelData
                        objectName: "stocktakeWarehouse_" + (modelData.id === "" ? "all" : modelData.id)
                        label: modelData.name
                        selected: modelData.selected
                        onTap: page.state.chooseWarehouse(modelData.id)
                    }
                }
            }
        }

        Item {
            id: main
            anchors.left: page.wide ? sidebar.right : parent.left
            anchors.right: parent.right
            height: parent.height

            KvToolbar {
                id: toolbar
                width: parent.width
                hint: L10n.t("Theo mã phiếu kiểm")
                filtersVisible: page.filtersShown
                onToggleFilters: {
                    if (page.wide)
                        page.state.toggleSidebar()
                    else
                        page.narrowFilters = !page.narrowFilters
                }
                onSearchChanged: text => page.state.setSearch(text)
                AppButton {
                    objectName: "stocktakeNew"
                    iconName: "add"
                    text: L10n.t("Kiểm kho")
                    onClicked: page.state.openNew()
                }
            }
            Rectangle {
                id: toolbarRule
                anchors.top: toolbar.bottom
                width: parent.width
                height: 1
                color: TilloraTheme.cardBorder
            }
            KvTableHeader {
                id: header
                anchors.top: toolbarRule.bottom
                width: parent.width
                KvHeaderCell { label: L10n.t("Mã kiểm kho"); fixedWidth: page.codeWidth }
                KvHeaderCell { label: L10n.t("Thời gian"); fixedWidth: page.timeWidth }
                KvHeaderCell { label: L10n.t("Ngày cân bằng"); fixedWidth: page.timeWidth }
                KvHeaderCell { label: L10n.t("SL thực tế"); fixedWidth: page.numberWidth; align: Text.AlignRight }
                KvHeaderCell { label: L10n.t("Tổng chênh lệch"); fixedWidth: page.numberWidth; align: Text.AlignRight }
                KvHeaderCell { label: L10n.t("SL lệch tăng"); fixedWidth: page.numberWidth; align: Text.AlignRight }
                KvHeaderCell { label: L10n.t("SL lệch giảm"); fixedWidth: page.numberWidth; align: Text.AlignRight }
                KvHeaderCell { label: L10n.t("Trạng thái"); flex: 1 }
            }
            Rectangle {
                id: headerRule
                anchors.top: header.bottom
                width: parent.width
                height: 1
                color: TilloraTheme.cardBorder
            }

            KvEmptyState {
                objectName: "stocktakeEmpty"
                anchors.top: headerRule.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                visible: list.count === 0
                title: L10n.t("Không tìm thấy kết quả")
                subtitle: L10n.t("Bấm \"+ Kiểm kho\" để tạo phiếu kiểm mới")
            }

            ListView {
                id: list
                objectName: "stocktakeList"
                anchors.top: headerRule.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                clip: true
                boundsBehavior: Flickable.DragOverBounds
                // Pulled down past its top and let go: load again.
                onDragEnded: {
                    if (contentY < originY - 64)
                        page.state.reload()
                }
                model: page.state.rows
                delegate: Column {
                    id: entry
                    required property int index
                    required property string id
                    required property string codeText
                    required property string createdText
                    required property string approvedText
                    required property string countedText
                    required property string deltaText
                    required property string deltaKind
                    required property string incText
                    required property string decText
                    required property string decKind
                    required property string status
                    required property string statusLabel
                    required property bool expanded
                    width: list.width

                    Rectangle {
                        objectName: "stocktakeRow_" + entry.codeText
                        width: parent.width
                        height: 48
                        color: entry.expanded ? TilloraTheme.primaryContainer : TilloraTheme.surface
                        TapHandler { onTapped: page.state.toggleExpand(entry.id) }
                        Row {
                            anchors.fill: parent
                            anchors.leftMargin: TilloraTheme.spacingM
                            anchors.rightMargin: TilloraTheme.spacingM
                            spacing: TilloraTheme.spacingS
                            AppText {
                                width: page.codeWidth
                                anchors.verticalCenter: parent.verticalCenter
                                text: entry.codeText
                                font.family: TilloraTheme.monoFontFamily
                                font.weight: Font.Bold
                                color: WarehouseLook.accent
                                elide: Text.ElideRight
                            }
                            AppText {
                                width: page.timeWidth
                                anchors.verticalCenter: parent.verticalCenter
                                text: entry.createdText
                                textStyle: TilloraTheme.BodySmall
                                elide: Text.ElideRight
                            }
                            AppText {
                                width: page.timeWidth
                                anchors.verticalCenter: parent.verticalCenter
                                text: entry.approvedText
                                textStyle: TilloraTheme.BodySmall
                                muted: entry.approvedText === "—"
                                elide: Text.ElideRight
                            }
                            AppText {
                                width: page.numberWidth
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: entry.countedText
                                font.weight: Font.Bold
                            }
                            AppText {
                                objectName: "stocktakeDelta_" + entry.codeText
                                width: page.numberWidth
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: entry.deltaText
                                color: page.deltaColor(entry.deltaKind)
                            }
                            AppText {
                                width: page.numberWidth
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: entry.incText
                                color: WarehouseLook.fine
                            }
                            AppText {
                                width: page.numberWidth
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: entry.decText
                                color: page.deltaColor(entry.decKind)
                            }
                            Item {
                                width: parent.width - page.codeWidth - 2 * page.timeWidth - 4 * page.numberWidth - 7 * parent.spacing
                                height: parent.height
                                KvStatusChip {
                                    anchors.left: parent.left
                                    anchors.verticalCenter: parent.verticalCenter
                                    label: entry.statusLabel
                                    chipColor: KvKit.statusColor(entry.status)
                                }
                                AppIcon {
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: entry.expanded ? "collapse" : "expand"
                                    size: 18
                                    color: TilloraTheme.textMuted
                                }
                            }
                        }
                    }
                    Repeater {
                        model: entry.expanded ? 1 : 0
                        delegate: WarehouseStocktakeDetail {
                            width: entry.width
                            height: implicitHeight
                            state: page.state
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: TilloraTheme.cardBorder }
                }
            }
            ScrollHint {
                flickable: list
            }
        }
    }
}
