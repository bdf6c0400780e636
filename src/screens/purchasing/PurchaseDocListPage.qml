pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Warehouse
import Tillora.Screens.Purchasing

// The purchase documents of one kind: the filter column, the toolbar (search by code, export, new),
// the suppliers' debt over receipts, the table and, under an unfolded row, its detail. A spinner on
// the first load only; a failed first load says why with a retry.
Rectangle {
    id: page
    objectName: "purchaseDocListPage"
    required property PurchaseDocListState state
    color: TilloraTheme.pageBackground

    readonly property bool wide: width >= 1000
    // On a narrow window the filter column lies over the list while it is open.
    property bool narrowFiltersOpen: false
    readonly property bool sidebarShown: wide ? state.showFilters : narrowFiltersOpen
    readonly property var columnWidths: [122, 10, 118, -1, 104, 96, 12, 128, 22]
    readonly property var columnFlexes: [0, 0, 0, 1, 0, 0, 0, 0, 0]

    Component.onCompleted: page.state.start()

    AppSpinner {
        anchors.centerIn: parent
        visible: page.state.status === LoadStatus.Loading
    }
    InlineMessage {
        objectName: "listError"
        anchors.fill: parent
        anchors.margins: 40
        visible: page.state.status === LoadStatus.Failed
        text: page.state.errorMessage
        error: true
        retryable: true
        onRetry: page.state.reload()
    }

    Item {
        anchors.fill: parent
        visible: page.state.status === LoadStatus.Ready

        KvSidebar {
            id: sidebar
            objectName: "purchaseFilters"
            visible: page.sidebarShown
            width: visible ? implicitWidth : 0
            // Under the toolbar when it lies over the list, so the toggle still closes it.
            y: page.wide ? 0 : toolbar.height
            height: parent.height - y
            z: 2

            KvFilterGroup {
                title: L10n.t("Trạng thái")
                Repeater {
                    model: page.state.statusOptions
                    delegate: KvCheckOption {
                        required property var modelData
                        objectName: "status_" + modelData.key
                        label: modelData.label
                        ticked: modelData.checked
                        onChanged: value => page.state.setStatusChecked(modelData.key, value)
                    }
                }
            }
            KvFilterGroup {
                title: L10n.t("Thời gian")
                Repeater {
                    model: page.state.rangeOptions
                    delegate: KvRadioOption {
                        required property var modelData
                        objectName: "range_" + modelData.key
                        label: modelData.label
                        selected: modelData.selected
                        onTap: page.state.chooseRange(modelData.key)
                    }
                }
            }
            KvFilterGroup {
                title: L10n.t("Người tạo")
                Repeater {
                    model: page.state.creatorOptions
                    delegate: KvRadioOption {
                        required property var modelData
                        label: modelData.label
                        selected: modelData.selected
                        onTap: page.state.chooseCreator(modelData.value)
                    }
                }
            }
        }

        Column {
            id: main
            anchors.left: page.wide ? sidebar.right : parent.left
            anchors.right: parent.right
            height: parent.height

            KvToolbar {
                id: toolbar
                objectName: "purchaseToolbar"
                width: parent.width
                hint: page.state.isReturn ? L10n.t("Theo mã phiếu trả") : L10n.t("Theo mã phiếu nhập")
                filtersVisible: page.sidebarShown
                onToggleFilters: {
                    if (page.wide)
                        page.state.toggleFilters()
                    else
                        page.narrowFiltersOpen = !page.narrowFiltersOpen
                }
                onSearchChanged: text => page.state.setQuery(text)
                AppButton {
                    objectName: "exportButton"
                    kind: AppButton.Outlined
                    iconName: "download"
                    text: L10n.t("Xuất file")
                    onClicked: page.state.exportList()
                }
                AppButton {
                    objectName: "createButton"
                    iconName: "add"
                    text: page.state.isReturn ? L10n.t("Trả hàng nhập") : L10n.t("Nhập hàng")
                    onClicked: page.state.createNew()
                }
            }

            Rectangle {
                objectName: "debtBanner"
                visible: page.state.debtShown
                width: parent.width
                height: visible ? debtFlow.implicitHeight + 2 * TilloraTheme.spacingS : 0
                color: TilloraTheme.warningContainer
                Flow {
                    id: debtFlow
                    anchors.fill: parent
                    anchors.margins: TilloraTheme.spacingS
                    anchors.leftMargin: TilloraTheme.spacingM
                    spacing: TilloraTheme.spacingM
                    AppText {
                        objectName: "debtTotal"
                        text: page.state.debtText
                        color: TilloraTheme.amberText
                        font.weight: Font.Bold
                    }
                    Repeater {
                        model: page.state.debtSuppliers
                        delegate: AppText {
                            required property string modelData
                            text: modelData
                            textStyle: TilloraTheme.BodySmall
                            muted: true
                        }
                    }
                }
            }

            Rectangle { width: parent.width; height: 1; color: TilloraTheme.cardBorder }
            KvTableHeader {
                id: header
                width: parent.width
                KvHeaderCell { label: page.state.isReturn ? L10n.t("Mã trả hàng nhập") : L10n.t("Mã nhập hàng"); fixedWidth: 122 }
                KvHeaderCell { fixedWidth: 10 }
                KvHeaderCell { label: L10n.t("Thời gian"); fixedWidth: 118 }
                KvHeaderCell { label: L10n.t("Nhà cung cấp"); flex: 1 }
                KvHeaderCell { label: L10n.t("Tổng tiền"); fixedWidth: 104; align: Text.AlignRight }
                KvHeaderCell { label: page.state.isReturn ? L10n.t("VAT hoàn lại") : L10n.t("VAT nhập hàng"); fixedWidth: 96; align: Text.AlignRight }
                KvHeaderCell { fixedWidth: 12 }
                KvHeaderCell { label: L10n.t("Trạng thái"); fixedWidth: 128 }
                KvHeaderCell { fixedWidth: 22 }
            }
            Rectangle { width: parent.width; height: 1; color: TilloraTheme.cardBorder }

            Item {
                width: parent.width
                height: main.height - y

                KvEmptyState {
                    objectName: "purchaseEmpty"
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 48, 420)
                    visible: page.state.rows.count === 0
                    title: L10n.t("Không tìm thấy kết quả")
                    subtitle: page.state.isReturn ? L10n.t("Bấm \"+ Trả hàng nhập\" để tạo phiếu trả")
                                                  : L10n.t("Bấm \"+ Nhập hàng\" để tạo phiếu nhập")
                }
                ListView {
                    id: list
                    objectName: "purchaseRows"
                    anchors.fill: parent
                    clip: true
                    model: page.state.rows
                    boundsBehavior: Flickable.DragOverBounds
                    // Pulled down past the top and let go: read again.
                    onDragEnded: if (contentY < originY - 64) page.state.reload()
                    delegate: PurchaseDocRow {
                        width: list.width
                        listState: page.state
                        cellWidths: KvKit.headerCellWidths(page.columnWidths, page.columnFlexes,
                                                           list.width - 2 * header.horizontalPadding - 8 * TilloraTheme.spacingS)
                        horizontalPadding: header.horizontalPadding
                    }
                }
                ScrollHint {
                    flickable: list
                }
            }
        }
    }
}
