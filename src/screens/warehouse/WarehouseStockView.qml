pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// The stock feature: the filter sidebar (stock options; in a retail warehouse also categories,
// brands and VAT rates with their counts over all items), the toolbar with the search, the count,
// the low-stock badge and the column picker, the table header and the rows. Pull down to reload.
Item {
    id: view
    objectName: "warehouseStockView"
    required property WarehouseScreenState state
    // The name column takes what the other columns leave.
    readonly property real optionalWidth: (state.showBrand ? 128 + TilloraTheme.spacingS : 0)
                                          + (state.showPreTax ? 100 + TilloraTheme.spacingS : 0)
                                          + (state.showVat ? 54 + TilloraTheme.spacingS : 0)
                                          + (state.showAfterTax ? 106 + TilloraTheme.spacingS : 0)
                                          + (state.showCreated ? 116 + TilloraTheme.spacingS : 0)
    readonly property real fixedWidth: 2 * TilloraTheme.spacingM + (48 + 106 + 96 + 28) + optionalWidth
                                       + 4 * TilloraTheme.spacingS
    readonly property real tableWidth: Math.max(main.width, fixedWidth + 180)
    readonly property real nameWidth: tableWidth - fixedWidth
    // On a narrow window the filter column lies over the list, only while asked for: the list keeps
    // the width for its prices and stock.
    readonly property bool narrow: width < 1000
    property bool narrowFiltersOpen: false
    readonly property bool sidebarShown: narrow ? narrowFiltersOpen : state.sidebarShown
    // Where the focus may rest for a scan to search the list (the screen around it).
    property Item scanScope: view

    // A scan while the focus rests on a button, or where a dialog (the item's) left it, searches.
    ScannerKeys {
        objectName: "stockScannerKeys"
        scope: view.scanScope
        onScanned: (code) => {
            toolbar.searchText = code
            view.state.setSearchText(code)
            toolbar.focusSearch()
        }
    }

    KvSidebar {
        id: sidebar
        objectName: "warehouseSidebar"
        visible: view.sidebarShown
        z: 2
        y: view.narrow ? toolbar.height : 0
        width: visible ? 244 : 0
        height: parent.height - y
        hasFilter: view.state.anyFilter
        clearable: true
        onClear: view.state.resetFilters()

        KvFilterGroup {
            objectName: "stockGroup"
            title: L10n.t("Tồn kho")
            Repeater {
                model: view.state.stockOptions
                delegate: KvRadioOption {
                    required property var modelData
                    objectName: "stockOption_" + modelData.value
                    label: modelData.label
                    selected: modelData.selected
                    onTap: view.state.chooseFilter("stock", modelData.value)
                }
            }
        }
        WarehouseValueFilter {
            objectName: "categoryGroup"
            visible: view.state.retail
            title: L10n.t("Nhóm hàng")
            group: "category"
            values: view.state.categoryOptions
            state: view.state
        }
        WarehouseValueFilter {
            objectName: "brandGroup"
            visible: view.state.retail
            title: L10n.t("Thương hiệu")
            expanded: false
            group: "brand"
            values: view.state.brandOptions
            state: view.state
        }
        WarehouseValueFilter {
            objectName: "vatGroup"
            visible: view.state.retail
            title: L10n.t("VAT hàng bán")
            expanded: false
            group: "vat"
            values: view.state.vatOptions
            state: view.state
        }
    }

    Item {
        id: main
        anchors.left: view.narrow ? parent.left : sidebar.right
        anchors.right: parent.right
        height: parent.height

        KvToolbar {
            id: toolbar
            width: parent.width
            hint: L10n.t("Theo mã, tên hàng")
            filtersVisible: view.sidebarShown
            onToggleFilters: {
                if (view.narrow)
                    view.narrowFiltersOpen = !view.narrowFiltersOpen
                else
                    view.state.toggleSidebar()
            }
            onSearchChanged: text => view.state.setSearchText(text)

            AppText {
                objectName: "stockCount"
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("%1 sản phẩm").arg(view.state.filteredCount)
                muted: true
            }
            AppChip {
                objectName: "lowBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: view.state.lowCount > 0
                text: L10n.t("⚠ %1 tồn thấp").arg(view.state.lowCount)
            }
            // "Tạo mới": the SKU dialog at once in a retail warehouse, a menu of two in a kitchen.
            AppButton {
                id: createButton
                objectName: "createButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: view.state.skuPanel.canCreate
                enabled: !view.state.skuPanel.acting
                iconName: view.state.retail ? "add" : "expand"
                text: L10n.t("Tạo mới")
                onClicked: {
                    if (view.state.skuPanel.createMenu.length === 1)
                        view.state.skuPanel.create(view.state.skuPanel.createMenu[0].key)
                    else
                        createMenu.open()
                }
                WarehouseChoicePopup {
                    id: createMenu
                    objectName: "createMenu"
                    y: createButton.height
                    choices: view.state.skuPanel.createMenu
                    onChosen: key => view.state.skuPanel.create(key)
                }
            }
            AppIconButton {
                objectName: "columnPickerButton"
                fingerReach: true
                anchors.verticalCenter: parent.verticalCenter
                visible: view.state.retail
                iconName: "grid"
                toolTip: L10n.t("Chọn cột hiển thị")
                onClicked: picker.open()
            }
        }

        // The table scrolls sideways when the window is too narrow for its columns.
        Flickable {
            id: table
            objectName: "stockTable"
            anchors.top: toolbar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            contentWidth: view.tableWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            WarehouseStockHeader {
                id: header
                width: view.tableWidth
                state: view.state
                nameWidth: view.nameWidth
            }

            ListView {
                id: rows
                objectName: "stockRows"
                anchors.top: header.bottom
                width: view.tableWidth
                height: table.height - header.height
                clip: true
                model: view.state.stockRows
                // Rows that scroll out are filled with the rows that scroll in, not made anew.
                reuseItems: true
                // At rest the next screen's rows are made ahead, a few a frame, so that the first page
                // down finds them made; once the list moves it keeps the usual margin. A list filled
                // from empty makes only the rows in sight at once (a margin then would make and paint
                // two more screens of rows in that one event) and its margin from the next event on.
                property bool moved: false
                property bool filled: false
                cacheBuffer: !filled ? 0 : moved ? 320 : Math.max(0, 2 * height)
                onContentYChanged: moved = moved || contentY > originY
                onCountChanged: {
                    if (count === 0)
                        filled = false
                    else if (!filled)
                        fillAhead.restart()
                }
                Timer {
                    id: fillAhead
                    interval: 0
                    onTriggered: rows.filled = rows.count > 0
                }
                boundsBehavior: Flickable.DragOverBounds
                // Pulled down past its top and let go: load again.
                onDragEnded: {
                    if (contentY < originY - 64)
                        view.state.reloadWarehouse()
                }
                delegate: WarehouseStockRow {
                    width: rows.width
                    state: view.state
                    nameWidth: view.nameWidth
                    panelWidth: table.width
                    panelX: table.contentX
                }
            }
            // The rows about to come into view painted ahead, off the UI thread.
            WarehouseStockRowsAhead {
                list: rows
            }
            // Another search or filter shows its rows from the first.
            Connections {
                target: view.state.stockRows
                function onShownAnew() { rows.positionViewAtBeginning() }
            }
            ScrollHint { flickable: rows }
        }
        AppText {
            objectName: "stockEmpty"
            anchors.centerIn: table
            visible: rows.count === 0
            text: L10n.t("Không có sản phẩm khớp bộ lọc")
            muted: true
        }
        ScrollHint {
            flickable: table
            orientation: Qt.Horizontal
        }
    }

    WarehouseColumnPicker {
        id: picker
        state: view.state
    }
}
