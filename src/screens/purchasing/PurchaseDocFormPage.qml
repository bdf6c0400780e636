pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse
import Tillora.Screens.Purchasing

// The purchase receipt or return form: the header with the warehouse, the item search over the line
// table (fixed width, scrolled sideways on a narrow window), and the side panel with the supplier,
// invoice number, VAT, totals, note, "Lưu tạm" and "Hoàn thành".
Rectangle {
    id: page
    objectName: "purchaseDocFormPage"
    required property PurchaseDocFormState state
    readonly property real tableWidth: page.state.isReturn ? 820 : 1040
    color: TilloraTheme.pageBackground

    Timer {
        interval: 0
        running: true
        onTriggered: page.state.start()
    }

    Rectangle {
        id: header
        width: parent.width
        height: 56
        color: TilloraTheme.surface
        Row {
            anchors.fill: parent
            anchors.leftMargin: TilloraTheme.spacingS
            // The window's own buttons sit at the right end of this bar.
            anchors.rightMargin: TilloraTheme.windowButtonsWidth
            spacing: TilloraTheme.spacingS
            AppIconButton {
                objectName: "formBack"
                fingerReach: true
                anchors.verticalCenter: parent.verticalCenter
                iconName: "back"
                toolTip: L10n.t("Quay lại")
                onClicked: page.state.leave()
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, parent.width - 48 - warehouseLabel.width - warehouseBox.width - 4 * parent.spacing)
                text: page.state.title
                textStyle: TilloraTheme.TitleMedium
                elide: Text.ElideRight
            }
            AppText {
                id: warehouseLabel
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t(page.state.isReturn ? "Kho xuất hàng" : "Kho nhận hàng")
                muted: true
            }
            PurchaseChoiceBox {
                id: warehouseBox
                objectName: "warehouseBox"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(220, page.width / 5)
                enabled: !page.state.warehouseLocked && !page.state.importing
                rows: page.state.warehouseOptions
                current: page.state.warehouseId
                onChosen: value => page.state.chooseWarehouse(value)
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
    }

    Item {
        id: main
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: meta.left

        Item {
            id: searchBar
            width: parent.width
            height: search.height + 2 * TilloraTheme.spacingS
            z: 2
            KvItemSearchField {
                id: search
                scanScope: page
                x: TilloraTheme.spacingM
                y: TilloraTheme.spacingS
                width: parent.width - 3 * TilloraTheme.spacingM - importButton.width
                state: page.state.search
                hint: L10n.t("Tìm hàng hóa theo mã hoặc tên (F3)")
            }
            AppButton {
                id: importButton
                objectName: "importButton"
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingM
                y: TilloraTheme.spacingS
                kind: AppButton.Outlined
                iconName: "document"
                text: L10n.t("Chọn file dữ liệu")
                busy: page.state.importing
                onClicked: page.state.importFile()
            }
        }

        AppSpinner {
            visible: page.state.loading
            anchors.centerIn: parent
        }

        KvExcelEmptyImport {
            visible: !page.state.loading && page.state.lineRows.count === 0
            anchors.top: searchBar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            state: page.state.emptyImport
            title: L10n.t("Thêm sản phẩm từ file excel")
            onPick: page.state.importFile()
        }

        // Scrolled sideways as a whole on a narrow window; the rows scroll under the header and only
        // the rows in sight are made, however long the file was.
        Flickable {
            id: table
            objectName: "lineTable"
            visible: !page.state.loading && page.state.lineRows.count > 0
            anchors.top: searchBar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            contentWidth: Math.max(width, page.tableWidth)
            contentHeight: height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.HorizontalFlick

            KvTableHeader {
                id: tableHeader
                width: table.contentWidth
                KvHeaderCell { label: "#"; fixedWidth: 32 }
                KvHeaderCell { label: L10n.t("Mã hàng"); fixedWidth: 110 }
                KvHeaderCell { label: L10n.t("Tên hàng"); flex: 1 }
                KvHeaderCell { label: L10n.t("ĐVT"); fixedWidth: 70 }
                KvHeaderCell { label: L10n.t("Số lượng"); fixedWidth: 80; align: Text.AlignRight }
                KvHeaderCell { label: L10n.t("Đơn giá"); fixedWidth: 90; align: Text.AlignRight }
                KvHeaderCell { visible: !page.state.isReturn; label: L10n.t("Lô"); fixedWidth: page.state.isReturn ? 0 : 80 }
                KvHeaderCell { visible: !page.state.isReturn; label: L10n.t("NSX"); fixedWidth: page.state.isReturn ? 0 : 106 }
                KvHeaderCell { visible: !page.state.isReturn; label: L10n.t("HSD"); fixedWidth: page.state.isReturn ? 0 : 106 }
                KvHeaderCell { label: L10n.t("Thành tiền"); fixedWidth: 104; align: Text.AlignRight }
                KvHeaderCell { label: ""; fixedWidth: 36 }
            }

            ListView {
                id: lineList
                objectName: "lineRows"
                anchors.top: tableHeader.bottom
                width: table.contentWidth
                height: table.height - tableHeader.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: page.state.lineRows
                T.ScrollBar.vertical: T.ScrollBar {
                    policy: lineList.contentHeight > lineList.height ? T.ScrollBar.AlwaysOn : T.ScrollBar.AlwaysOff
                    width: 8
                    contentItem: Rectangle {
                        radius: 4
                        color: TilloraTheme.textMuted
                    }
                }
                delegate: Rectangle {
                    id: lineRow
                    objectName: "line_" + index
                    required property int index
                    required property string code
                    required property string name
                    required property bool unmatched
                    required property string warning
                    required property string unit
                    required property var units
                    required property KvEditableText qty
                    required property KvEditableText cost
                    required property KvEditableText lot
                    required property KvEditableText mfg
                    required property KvEditableText exp
                    required property string total
                    width: lineList.width
                    height: 56
                    color: lineRow.unmatched ? Qt.rgba(TilloraTheme.error.r, TilloraTheme.error.g, TilloraTheme.error.b, 0.06)
                                             : TilloraTheme.surface
                    Row {
                        id: cells
                        anchors.fill: parent
                        anchors.leftMargin: TilloraTheme.spacingM
                        anchors.rightMargin: TilloraTheme.spacingM
                        spacing: TilloraTheme.spacingS
                        readonly property real fixed: 32 + 110 + 70 + 80 + 90 + 104 + 36
                                                      + (page.state.isReturn ? 0 : 80 + 106 + 106)
                        readonly property int gaps: page.state.isReturn ? 7 : 10
                        AppText {
                            width: 32
                            anchors.verticalCenter: parent.verticalCenter
                            text: lineRow.index + 1
                            muted: true
                        }
                        Item {
                            id: codeCell
                            width: 110
                            height: parent.height
                            AppText {
                                visible: !lineRow.unmatched
                                width: parent.width
                                anchors.verticalCenter: parent.verticalCenter
                                text: lineRow.code
                                font.family: TilloraTheme.monoFontFamily
                                color: TilloraTheme.primary
                                elide: Text.ElideRight
                            }
                            // Made only on the rows that need it: a row is made whenever it scrolls into sight.
                            Repeater {
                                model: lineRow.unmatched ? 1 : 0
                                AppButton {
                                    objectName: "match_" + lineRow.index
                                    // Not anchored: a matched row lets go of the button before it goes.
                                    y: (codeCell.height - height) / 2
                                    width: codeCell.width
                                    kind: AppButton.Outlined
                                    danger: true
                                    iconName: "attach"
                                    text: L10n.t("Khớp mã")
                                    onClicked: page.state.matchLine(lineRow.index)
                                }
                            }
                        }
                        Row {
                            width: cells.width - cells.fixed - cells.gaps * cells.spacing
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: TilloraTheme.spacingXs
                            AppText {
                                width: parent.width - (lineRow.warning !== "" ? 18 + parent.spacing : 0)
                                text: lineRow.name
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            Repeater {
                                model: lineRow.warning !== "" ? 1 : 0
                                AppIcon {
                                    name: "alert"
                                    size: 18
                                    color: TilloraTheme.amberText
                                }
                            }
                        }
                        T.AbstractButton {
                            id: unitButton
                            objectName: "unit_" + lineRow.index
                            width: 70
                            height: 36
                            anchors.verticalCenter: parent.verticalCenter
                            enabled: lineRow.units.length > 1
                            onClicked: page.state.cycleUnit(lineRow.index)
                            contentItem: AppText {
                                text: lineRow.unit + (unitButton.enabled ? " ▾" : "")
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                            }
                        }
                        KvCellInput {
                            objectName: "qty_" + lineRow.index
                            width: 80
                            anchors.verticalCenter: parent.verticalCenter
                            controller: lineRow.qty
                            align: Text.AlignRight
                            numeric: true
                        }
                        KvCellInput {
                            objectName: "cost_" + lineRow.index
                            width: 90
                            anchors.verticalCenter: parent.verticalCenter
                            controller: lineRow.cost
                            align: Text.AlignRight
                            numeric: true
                            hint: "0"
                        }
                        KvCellInput {
                            visible: !page.state.isReturn
                            width: 80
                            anchors.verticalCenter: parent.verticalCenter
                            controller: lineRow.lot
                            hint: L10n.t("Lô")
                        }
                        KvCellInput {
                            visible: !page.state.isReturn
                            width: 106
                            anchors.verticalCenter: parent.verticalCenter
                            controller: lineRow.mfg
                            hint: "dd/mm/yyyy"
                        }
                        KvCellInput {
                            visible: !page.state.isReturn
                            width: 106
                            anchors.verticalCenter: parent.verticalCenter
                            controller: lineRow.exp
                            hint: "dd/mm/yyyy"
                        }
                        AppText {
                            objectName: "lineTotal"
                            width: 104
                            anchors.verticalCenter: parent.verticalCenter
                            text: lineRow.total
                            horizontalAlignment: Text.AlignRight
                            font.weight: Font.Bold
                        }
                        AppIconButton {
                            objectName: "remove_" + lineRow.index
                            fingerReach: true
                            width: 36
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: "close"
                            toolTip: L10n.t("Xóa dòng")
                            onClicked: page.state.removeLine(lineRow.index)
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: TilloraTheme.cardBorder
                    }
                }
            }
            T.ScrollBar.horizontal: T.ScrollBar {
                policy: table.contentWidth > table.width ? T.ScrollBar.AlwaysOn : T.ScrollBar.AlwaysOff
                height: 8
                contentItem: Rectangle {
                    radius: 4
                    color: TilloraTheme.textMuted
                }
            }
        }
    }

    KvDocMetaPanel {
        id: meta
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: Math.min(implicitWidth, page.width * 0.4)
        userName: page.state.userName
        codeLabel: L10n.t(page.state.isReturn ? "Mã trả hàng nhập" : "Mã phiếu nhập")
        status: L10n.t("Phiếu tạm")
        note: page.state.note
        canSaveTemp: true
        busy: page.state.saving
        completeLabel: L10n.t("Hoàn thành")
        onSaveTemp: page.state.saveDraft()
        onComplete: page.state.complete()

        Row {
            width: parent.width
            spacing: TilloraTheme.spacingXs
            PurchaseChoiceBox {
                objectName: "supplierBox"
                width: parent.width - addSupplier.width - parent.spacing
                rows: page.state.supplierOptions
                current: page.state.supplierId
                onChosen: value => page.state.chooseSupplier(value)
            }
            AppIconButton {
                id: addSupplier
                objectName: "addSupplier"
                fingerReach: true
                anchors.verticalCenter: parent.verticalCenter
                iconName: "add"
                toolTip: L10n.t("Thêm nhà cung cấp mới")
                onClicked: page.state.quickCreateSupplier()
            }
        }
        AppTextField {
            objectName: "manualSupplier"
            visible: page.state.supplierId === ""
            width: parent.width
            label: L10n.t("Tên nơi mua")
            placeholderText: L10n.t("VD: Chợ Bình Điền")
            text: page.state.manualSupplier.text
            onTextChanged: page.state.manualSupplier.text = text
        }
        AppTextField {
            objectName: "invoiceNo"
            visible: !page.state.isReturn
            width: parent.width
            label: L10n.t("Số hóa đơn đầu vào")
            placeholderText: L10n.t("Nhập số hóa đơn")
            text: page.state.invoiceNo.text
            onTextChanged: page.state.invoiceNo.text = text
        }
        KvMetaTotalRow {
            width: parent.width
            label: page.state.countLabel
            value: page.state.subtotalText
        }
        KvCheckOption {
            objectName: "vatSwitch"
            width: parent.width
            label: L10n.t(page.state.isReturn ? "VAT hoàn lại" : "VAT nhập hàng")
            ticked: page.state.vatOn
            onChanged: value => page.state.setVatOn(value)
        }
        KvCellInput {
            objectName: "vatInput"
            visible: page.state.vatOn
            width: parent.width
            controller: page.state.vatText
            align: Text.AlignRight
            numeric: true
            hint: "đ"
        }
        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
        KvMetaTotalRow {
            width: parent.width
            label: L10n.t(page.state.isReturn ? "NCC cần hoàn trả" : "Cần trả nhà cung cấp")
            value: page.state.totalText
            emphasized: true
            valueColor: TilloraTheme.primary
        }
    }
}
