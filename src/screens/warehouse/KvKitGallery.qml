pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// The document kit on its own (scripts/shot warehouse/kit): a list page's filters, toolbar, header
// and status chips over a document form with the item search, its lines and the meta panel. The
// sample documents are not user data.
Rectangle {
    id: gallery
    objectName: "kvKitGallery"
    required property KvKitGalleryState state
    color: TilloraTheme.pageBackground

    KvSidebar {
        id: sidebar
        // Beside a document form the filter column fits only on a wide window.
        visible: gallery.state.filtersVisible && gallery.width >= 1180
        width: visible ? implicitWidth : 0
        height: parent.height
        hasFilter: gallery.state.hasFilter
        clearable: true
        onClear: gallery.state.clearFilters()

        KvFilterGroup {
            title: L10n.t("Trạng thái")
            KvRadioOption {
                label: L10n.t("Tất cả")
                count: 12
                selected: gallery.state.statusFilter === "all"
                onTap: gallery.state.chooseStatus("all")
            }
            KvRadioOption {
                label: L10n.t("Phiếu tạm")
                count: 4
                selected: gallery.state.statusFilter === "draft"
                onTap: gallery.state.chooseStatus("draft")
            }
            KvRadioOption {
                label: L10n.t("Đã cân bằng kho")
                count: 7
                selected: gallery.state.statusFilter === "approved"
                onTap: gallery.state.chooseStatus("approved")
            }
            KvRadioOption {
                label: L10n.t("Đã hủy")
                count: 1
                selected: gallery.state.statusFilter === "cancelled"
                onTap: gallery.state.chooseStatus("cancelled")
            }
        }
        KvFilterGroup {
            title: L10n.t("Loại phiếu")
            KvCheckOption {
                label: L10n.t("Chuyển hàng")
                ticked: gallery.state.transferTicked
                onChanged: value => gallery.state.tickKind("transfer", value)
            }
            KvCheckOption {
                label: L10n.t("Xuất dùng nội bộ")
                ticked: gallery.state.internalUseTicked
                onChanged: value => gallery.state.tickKind("internal_use", value)
            }
        }
    }

    Column {
        id: middle
        anchors.left: sidebar.right
        anchors.right: meta.left
        height: parent.height

        KvToolbar {
            width: parent.width
            hint: L10n.t("Mã phiếu")
            showFilterToggle: gallery.width >= 1180
            filtersVisible: gallery.state.filtersVisible
            onToggleFilters: gallery.state.toggleFilters()
            AppButton {
                objectName: "kvKitNewButton"
                iconName: "add"
                text: L10n.t("Kiểm kho")
            }
        }
        KvTableHeader {
            width: parent.width
            KvHeaderCell { label: L10n.t("Mã phiếu"); fixedWidth: 110 }
            KvHeaderCell { label: L10n.t("Thời gian"); fixedWidth: 130 }
            KvHeaderCell { label: L10n.t("Kho"); flex: 2 }
            KvHeaderCell { label: L10n.t("Trạng thái"); fixedWidth: 130; align: Text.AlignRight }
        }
        Repeater {
            model: [
                { code: "KK000012", time: "2026-12-14T08:05:00Z", store: "Kho Sala", status: "draft", label: "Phiếu tạm" },
                { code: "KK000011", time: "2026-12-12T02:30:00Z", store: "Kho Sala", status: "approved", label: "Đã cân bằng kho" },
                { code: "PN000031", time: "2026-12-11T04:10:00Z", store: "Kho Sala", status: "confirmed", label: "Đã xác nhận" },
                { code: "KK000010", time: "not a time", store: "Kho bếp Sala", status: "cancelled", label: "Đã hủy" }
            ]
            delegate: Rectangle {
                id: docRow
                required property var modelData
                width: middle.width
                height: 40
                color: TilloraTheme.surface
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: TilloraTheme.spacingM
                    anchors.rightMargin: TilloraTheme.spacingM
                    spacing: TilloraTheme.spacingS
                    AppText {
                        width: 110
                        anchors.verticalCenter: parent.verticalCenter
                        text: docRow.modelData.code
                        font.family: TilloraTheme.monoFontFamily
                        color: TilloraTheme.primary
                    }
                    AppText {
                        width: 130
                        anchors.verticalCenter: parent.verticalCenter
                        text: KvKit.dateTimeText(docRow.modelData.time)
                        muted: true
                        elide: Text.ElideRight
                    }
                    AppText {
                        width: parent.width - 110 - 130 - 130 - 3 * parent.spacing
                        anchors.verticalCenter: parent.verticalCenter
                        text: docRow.modelData.store
                        elide: Text.ElideRight
                    }
                    Item {
                        width: 130
                        height: parent.height
                        KvStatusChip {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            label: L10n.t(docRow.modelData.label)
                            chipColor: KvKit.statusColor(docRow.modelData.status)
                        }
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

        Item {
            width: parent.width
            height: TilloraTheme.spacingL
        }
        Item {
            width: parent.width
            height: search.height + 2 * TilloraTheme.spacingS
            z: 2
            KvItemSearchField {
                id: search
                x: TilloraTheme.spacingM
                y: TilloraTheme.spacingS
                width: parent.width - 2 * TilloraTheme.spacingM
                state: gallery.state.search
            }
        }
        KvTableHeader {
            width: parent.width
            KvHeaderCell { label: L10n.t("Mã hàng"); fixedWidth: 110 }
            KvHeaderCell { label: L10n.t("Tên hàng"); flex: 1 }
            KvHeaderCell { label: L10n.t("ĐVT"); fixedWidth: 70 }
            KvHeaderCell { label: L10n.t("Số lượng"); fixedWidth: 80; align: Text.AlignRight }
            KvHeaderCell { label: L10n.t("Đơn giá"); fixedWidth: 96; align: Text.AlignRight }
            KvHeaderCell { label: L10n.t("Thành tiền"); fixedWidth: 110; align: Text.AlignRight }
        }
        AppText {
            visible: gallery.state.errorText !== ""
            x: TilloraTheme.spacingM
            width: parent.width - 2 * TilloraTheme.spacingM
            topPadding: TilloraTheme.spacingS
            text: gallery.state.errorText
            color: TilloraTheme.error
            wrapMode: Text.Wrap
        }
        Repeater {
            model: gallery.state.lines
            delegate: Rectangle {
                id: lineRow
                required property int index
                required property var modelData
                width: middle.width
                height: 52
                color: TilloraTheme.surface
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: TilloraTheme.spacingM
                    anchors.rightMargin: TilloraTheme.spacingM
                    spacing: TilloraTheme.spacingS
                    AppText {
                        width: 110
                        anchors.verticalCenter: parent.verticalCenter
                        text: lineRow.modelData.code
                        font.family: TilloraTheme.monoFontFamily
                        color: TilloraTheme.primary
                        elide: Text.ElideRight
                    }
                    Column {
                        width: parent.width - 110 - 70 - 80 - 96 - 110 - 5 * parent.spacing
                        anchors.verticalCenter: parent.verticalCenter
                        AppText {
                            width: parent.width
                            text: lineRow.modelData.name
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        AppText {
                            visible: text !== ""
                            width: parent.width
                            text: lineRow.modelData.warning !== "" ? lineRow.modelData.warning : lineRow.modelData.base
                            textStyle: TilloraTheme.BodySmall
                            color: lineRow.modelData.warning !== "" ? TilloraTheme.errorBright : TilloraTheme.textMuted
                            elide: Text.ElideRight
                        }
                    }
                    T.AbstractButton {
                        id: unitButton
                        objectName: "kvKitUnit_" + lineRow.index
                        width: 70
                        height: 36
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: lineRow.modelData.units.length > 1
                        onClicked: {
                            const units = lineRow.modelData.units
                            const next = units[(units.indexOf(lineRow.modelData.unit) + 1) % units.length]
                            gallery.state.selectUnit(lineRow.index, next)
                        }
                        contentItem: AppText {
                            text: lineRow.modelData.unit + (unitButton.enabled ? " ▾" : "")
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                        }
                    }
                    KvCellInput {
                        width: 80
                        anchors.verticalCenter: parent.verticalCenter
                        controller: lineRow.modelData.qty
                        align: Text.AlignRight
                        numeric: true
                    }
                    KvCellInput {
                        width: 96
                        anchors.verticalCenter: parent.verticalCenter
                        controller: lineRow.modelData.cost
                        align: Text.AlignRight
                        numeric: true
                        hint: "0"
                    }
                    AppText {
                        width: 110
                        anchors.verticalCenter: parent.verticalCenter
                        text: lineRow.modelData.total
                        horizontalAlignment: Text.AlignRight
                        font.weight: Font.Bold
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
        KvEmptyState {
            visible: gallery.state.lines.length === 0
            width: parent.width
            height: 220
            title: L10n.t("Chưa có dòng hàng")
            subtitle: L10n.t("Hoặc tìm hàng hóa phía trên để thêm từng dòng")
        }
    }

    KvDocMetaPanel {
        id: meta
        anchors.right: parent.right
        width: implicitWidth
        height: parent.height
        userName: "Lê Hoàng Nam"
        codeLabel: L10n.t("Mã kiểm kho")
        status: L10n.t("Phiếu tạm")
        note: gallery.state.note
        canSaveTemp: true
        KvMetaTotalRow {
            label: L10n.t("Tổng SL thực tế")
            value: gallery.state.totalQtyText
        }
        KvMetaTotalRow {
            label: L10n.t("Tổng tiền hàng")
            value: gallery.state.totalText
            emphasized: true
            valueColor: TilloraTheme.primary
        }
    }
}
