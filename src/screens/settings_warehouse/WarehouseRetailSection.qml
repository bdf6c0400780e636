pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsWarehouse

// "Cấu hình bán retail": the warehouse and price book of the retail counter and of retail goods sold in
// the table-service POS; every pick saves at once. Closed until the settings were read.
Column {
    id: section
    objectName: "warehouseRetailConfig"
    required property WarehouseSettingsPanelState state
    spacing: TilloraTheme.spacingS
    enabled: section.state.retailEnabled

    Row {
        spacing: TilloraTheme.spacingS
        AppIcon { name: "cart"; size: 18; color: TilloraTheme.primary }
        AppText { text: L10n.t("Cấu hình bán retail"); textStyle: TilloraTheme.TitleSmall }
        AppSpinner {
            objectName: "retailSaving"
            visible: section.state.retailSaving
            size: 16
        }
    }
    Item {
        objectName: "retailSync"
        width: section.width
        height: Math.max(TilloraTheme.touchTarget, syncText.implicitHeight + 8)
        AppIcon {
            id: syncBox
            anchors.verticalCenter: parent.verticalCenter
            name: section.state.retailSync ? "check" : "circle"
            size: 18
            color: section.state.retailSync ? TilloraTheme.primary : TilloraTheme.textMuted
        }
        AppText {
            id: syncText
            anchors.left: syncBox.right
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Đồng bộ cả 2 (F&B dùng y cấu hình Retail POS)")
            wrapMode: Text.Wrap
        }
        TapHandler {
            onTapped: section.state.toggleRetailSync()
        }
    }
    Repeater {
        model: [
            { key: "standalone", title: "RETAIL POS (bán lẻ)" },
            { key: "fnb", title: "RETAIL TRONG F&B (thêm retail ở POS nhà hàng)" }
        ]
        delegate: Column {
            id: part
            required property var modelData
            readonly property bool open: part.modelData.key === "standalone" || !section.state.retailSync
            readonly property bool wide: section.width >= 420
            objectName: "retailSection_" + part.modelData.key
            width: section.width
            spacing: TilloraTheme.spacingXs
            AppText {
                width: part.width
                text: L10n.t(part.modelData.title)
                textStyle: TilloraTheme.LabelMedium
                muted: !part.open
                wrapMode: Text.Wrap
            }
            Grid {
                columns: part.wide ? 2 : 1
                columnSpacing: TilloraTheme.spacingS
                rowSpacing: TilloraTheme.spacingXs
                readonly property real cell: part.wide ? (part.width - TilloraTheme.spacingS) / 2 : part.width
                Column {
                    width: parent.cell
                    AppText { text: L10n.t("Kho"); muted: true; textStyle: TilloraTheme.LabelSmall }
                    StaffChoiceBox {
                        objectName: "retailWarehouse_" + part.modelData.key
                        width: parent.width
                        enabled: part.open
                        rows: section.state.retailWarehouseOptions
                        currentIndex: part.modelData.key === "standalone" ? section.state.standaloneWarehouseIndex
                                                                          : section.state.fnbWarehouseIndex
                        onChosen: (key) => section.state.pickRetail(part.modelData.key, "warehouse", key)
                    }
                }
                Column {
                    width: parent.cell
                    AppText { text: L10n.t("Bảng giá"); muted: true; textStyle: TilloraTheme.LabelSmall }
                    StaffChoiceBox {
                        objectName: "retailBook_" + part.modelData.key
                        width: parent.width
                        enabled: part.open
                        rows: section.state.retailBookOptions
                        currentIndex: part.modelData.key === "standalone" ? section.state.standaloneBookIndex
                                                                          : section.state.fnbBookIndex
                        onChosen: (key) => section.state.pickRetail(part.modelData.key, "book", key)
                    }
                }
            }
        }
    }
}
