pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Warehouse

// "Thiết lập giá": the sidebar (the book, categories with counts, stock, a price condition) beside
// the table of every SKU with its stock, costs, VAT and sale price in the chosen book. A spinner, or
// the failure with a retry, until a first load succeeded; later loads keep the table.
Rectangle {
    id: page
    objectName: "priceBookPage"
    required property PriceBookPageState state
    color: TilloraTheme.pageBackground
    readonly property real fixedWidth: 2 * TilloraTheme.spacingM + 110 + 76 + 96 + 104 + 56 + 104 + 44
                                       + 7 * TilloraTheme.spacingS
    readonly property real tableWidth: Math.max(main.width, fixedWidth + 180)
    readonly property real nameWidth: tableWidth - fixedWidth

    Component.onCompleted: page.state.start()

    AppSpinner {
        objectName: "priceBookLoading"
        anchors.centerIn: parent
        size: 36
        visible: page.state.loading && !page.state.loaded
    }
    InlineMessage {
        objectName: "priceBookError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, implicitWidth)
        height: implicitHeight
        visible: !page.state.loading && !page.state.loaded && page.state.errorMessage !== ""
        text: page.state.errorMessage
        error: true
        retryable: true
        onRetry: page.state.reload()
    }

    KvSidebar {
        id: sidebar
        objectName: "priceBookSidebar"
        visible: page.state.loaded && page.state.sidebarShown
        width: visible ? 244 : 0
        height: parent.height
        hasFilter: page.state.anyFilter
        clearable: true
        onClear: page.state.clearFilters()

        KvFilterGroup {
            objectName: "bookGroup"
            title: L10n.t("Bảng giá")
            Repeater {
                model: page.state.bookOptions
                delegate: KvRadioOption {
                    required property var modelData
                    objectName: "bookOption_" + modelData.id
                    label: modelData.name
                    count: modelData.count
                    selected: modelData.current
                    onTap: page.state.chooseBook(modelData.id)
                }
            }
            AppText {
                width: parent ? parent.width : 0
                leftPadding: TilloraTheme.spacingL
                text: L10n.t("Tạo/sửa bảng giá: Cài đặt → Kho & kênh bán")
                muted: true
                textStyle: TilloraTheme.BodySmall
                wrapMode: Text.Wrap
            }
        }
        KvFilterGroup {
            objectName: "priceCategoryGroup"
            title: L10n.t("Nhóm hàng")
            ListView {
                id: categories
                width: parent ? parent.width : 0
                height: Math.min(count * 36, 240)
                clip: true
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                model: page.state.categoryOptions
                delegate: KvRadioOption {
                    required property var modelData
                    required property int index
                    objectName: "priceCategory_" + index
                    width: categories.width
                    label: modelData.label
                    count: modelData.count
                    selected: modelData.selected
                    onTap: page.state.chooseCategory(modelData.value)
                }
            }
        }
        KvFilterGroup {
            objectName: "priceStockGroup"
            title: L10n.t("Tồn kho")
            Repeater {
                model: [
                    { key: "all", label: "Tất cả" },
                    { key: "below", label: "Dưới định mức tồn" },
                    { key: "above", label: "Vượt định mức tồn" },
                    { key: "instock", label: "Còn hàng trong kho" },
                    { key: "out", label: "Hết hàng trong kho" }
                ]
                delegate: KvRadioOption {
                    required property var modelData
                    objectName: "priceStock_" + modelData.key
                    label: L10n.t(modelData.label)
                    selected: page.state.stockFilter === modelData.key
                    onTap: page.state.chooseStock(modelData.key)
                }
            }
        }
        KvFilterGroup {
            objectName: "pricePriceGroup"
            title: L10n.t("Giá bán")
            Column {
                width: parent ? parent.width : 0
                leftPadding: TilloraTheme.spacingL
                rightPadding: TilloraTheme.spacingM
                spacing: TilloraTheme.spacingS
                WarehousePriceBookChoice {
                    objectName: "priceCondition"
                    width: parent.width - parent.leftPadding - parent.rightPadding
                    hint: L10n.t("Chọn điều kiện")
                    chosenKey: page.state.priceCondition
                    rows: [
                        { key: "", label: L10n.t("Chọn điều kiện") },
                        { key: "lt", label: L10n.t("Nhỏ hơn") },
                        { key: "lte", label: L10n.t("Nhỏ hơn hoặc bằng") },
                        { key: "eq", label: L10n.t("Bằng") },
                        { key: "gt", label: L10n.t("Lớn hơn") }
                    ]
                    onChosen: (key) => page.state.setPriceCondition(key)
                }
                WarehousePriceBookChoice {
                    objectName: "priceColumn"
                    width: parent.width - parent.leftPadding - parent.rightPadding
                    hint: L10n.t("Chọn giá so sánh")
                    chosenKey: page.state.compareColumn
                    rows: [
                        { key: "", label: L10n.t("Chọn giá so sánh") },
                        { key: "cost", label: L10n.t("Giá vốn") },
                        { key: "last_in_cost", label: L10n.t("Giá nhập cuối") }
                    ]
                    onChosen: (key) => page.state.setCompareColumn(key)
                }
            }
        }
    }

    Item {
        id: main
        visible: page.state.loaded
        anchors.left: sidebar.right
        anchors.right: parent.right
        height: parent.height

        KvToolbar {
            id: toolbar
            width: parent.width
            hint: L10n.t("Theo mã, tên hàng")
            filtersVisible: page.state.sidebarShown
            onToggleFilters: page.state.toggleSidebar()
            onSearchChanged: text => page.state.setSearchText(text)

            AppText {
                objectName: "priceBookCount"
                anchors.verticalCenter: parent.verticalCenter
                text: page.state.countText
                muted: true
            }
            AppIconButton {
                objectName: "priceBookRefresh"
                anchors.verticalCenter: parent.verticalCenter
                fingerReach: true
                iconName: "refresh"
                toolTip: L10n.t("Tải lại")
                onClicked: page.state.reload()
            }
        }

        Flickable {
            id: table
            objectName: "priceBookTable"
            anchors.top: toolbar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            contentWidth: page.tableWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            KvTableHeader {
                id: header
                width: page.tableWidth
                KvHeaderCell { label: L10n.t("Mã hàng"); fixedWidth: 110 }
                KvHeaderCell { label: L10n.t("Tên hàng"); flex: 1 }
                KvHeaderCell { label: L10n.t("Tồn kho"); fixedWidth: 76; align: Text.AlignRight }
                KvHeaderCell { label: L10n.t("Giá vốn"); fixedWidth: 96; align: Text.AlignRight }
                KvHeaderCell { label: L10n.t("Giá nhập cuối"); fixedWidth: 104; align: Text.AlignRight }
                KvHeaderCell { label: "VAT"; fixedWidth: 56; align: Text.AlignHCenter }
                KvHeaderCell { label: L10n.t("Giá bán"); fixedWidth: 104; align: Text.AlignRight }
                KvHeaderCell { label: ""; fixedWidth: 44 }
            }
            ListView {
                id: rows
                objectName: "priceBookRows"
                anchors.top: header.bottom
                width: page.tableWidth
                height: table.height - header.height
                clip: true
                model: page.state.rows
                boundsBehavior: Flickable.DragOverBounds
                // Pulled down past its top and let go: load again.
                onDragEnded: {
                    if (contentY < originY - 64)
                        page.state.reload()
                }
                delegate: WarehousePriceBookRow {
                    width: rows.width
                    nameWidth: page.nameWidth
                    onEdit: page.state.editPrice(skuId)
                }
            }
            ScrollHint { flickable: rows }
        }
        KvEmptyState {
            objectName: "priceBookEmpty"
            anchors.centerIn: table
            width: Math.min(table.width - 48, 420)
            visible: rows.count === 0
            title: L10n.t("Không tìm thấy kết quả")
            subtitle: L10n.t("Thử đổi từ khóa hoặc bỏ bớt bộ lọc")
        }
        ScrollHint {
            flickable: table
            orientation: Qt.Horizontal
        }
    }
}
