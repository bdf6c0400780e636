pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsWarehouse

// "Kho & kênh bán": at the left the warehouses, then (scrolling) the price books and the retail stock
// settings; at the right the form of the selected warehouse, or of a new one, with its sales channels.
SettingsPanelScaffold {
    id: panel
    objectName: "warehouseSettingsPanel"
    required property WarehouseSettingsPanelState state

    title: L10n.t("Kho & kênh bán")
    refreshAction: () => panel.state.reload()

    SettingsStateView {
        anchors.fill: parent
        // Once warehouses are listed, a reload (and a failed one) keeps the columns.
        loading: panel.state.loading && !panel.state.listed
        error: panel.state.failed && !panel.state.listed ? panel.state.errorText : null
        onRetry: panel.state.reload()

        Item {
            id: columns
            anchors.fill: parent
            readonly property real leftWidth: Math.min(380, Math.max(260, width * 0.42))

            Item {
                id: left
                width: columns.leftWidth
                height: columns.height

                ListView {
                    id: warehouseList
                    objectName: "warehouseList"
                    x: TilloraTheme.spacingM
                    y: TilloraTheme.spacingM
                    width: left.width - 2 * TilloraTheme.spacingM
                    height: Math.max(120, left.height * 0.42) - TilloraTheme.spacingM
                    clip: true
                    spacing: TilloraTheme.spacingS
                    boundsBehavior: Flickable.StopAtBounds
                    model: panel.state.warehouses
                    delegate: WarehouseTile {
                        width: warehouseList.width
                        onTapped: panel.state.selectWarehouse(warehouseId)
                    }
                }
                Rectangle {
                    id: leftDivider
                    y: warehouseList.y + warehouseList.height + TilloraTheme.spacingS
                    width: left.width
                    height: 1
                    color: TilloraTheme.cardBorder
                }
                Flickable {
                    id: leftScroller
                    objectName: "warehouseLeftScroller"
                    anchors.top: leftDivider.bottom
                    anchors.bottom: left.bottom
                    width: left.width
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    contentWidth: width
                    contentHeight: leftColumn.height + 2 * TilloraTheme.spacingM
                    Column {
                        id: leftColumn
                        x: TilloraTheme.spacingM
                        y: TilloraTheme.spacingM
                        width: leftScroller.width - 2 * TilloraTheme.spacingM
                        spacing: TilloraTheme.spacingM
                        WarehousePriceBooksSection {
                            width: leftColumn.width
                            state: panel.state
                        }
                        Rectangle {
                            width: leftColumn.width
                            height: 1
                            color: TilloraTheme.cardBorder
                        }
                        WarehouseRetailSection {
                            width: leftColumn.width
                            state: panel.state
                        }
                    }
                }
                Rectangle {
                    anchors.right: left.right
                    width: 1
                    height: left.height
                    color: TilloraTheme.cardBorder
                }
            }

            Flickable {
                id: formScroller
                objectName: "warehouseFormScroller"
                anchors.left: left.right
                anchors.right: columns.right
                height: columns.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                contentWidth: width
                contentHeight: form.height + 2 * TilloraTheme.spacingL

                Column {
                    id: form
                    x: TilloraTheme.spacingL
                    y: TilloraTheme.spacingL
                    width: formScroller.width - 2 * TilloraTheme.spacingL
                    spacing: TilloraTheme.spacingM
                    readonly property bool wide: width >= 520
                    readonly property bool creating: panel.state.selectedId === ""

                    Row {
                        spacing: TilloraTheme.spacingS
                        AppText {
                            id: formTitle
                            objectName: "warehouseFormTitle"
                            text: form.creating ? L10n.t("Tạo kho mới") : L10n.t("Cấu hình kho")
                            textStyle: TilloraTheme.TitleMedium
                        }
                        AppText {
                            anchors.baseline: formTitle.baseline
                            visible: !form.creating
                            text: "(ID: " + panel.state.selectedId + ")"
                            muted: true
                        }
                    }

                    Rectangle {
                        width: form.width
                        height: card.height + 2 * TilloraTheme.spacingL
                        radius: TilloraTheme.cardRadius
                        color: TilloraTheme.cardColor
                        border.width: TilloraTheme.cardBorderWidth
                        border.color: TilloraTheme.cardBorder

                        Column {
                            id: card
                            x: TilloraTheme.spacingL
                            y: TilloraTheme.spacingL
                            width: parent.width - 2 * TilloraTheme.spacingL
                            spacing: TilloraTheme.spacingM

                            Grid {
                                columns: form.wide ? 2 : 1
                                columnSpacing: TilloraTheme.spacingM
                                rowSpacing: TilloraTheme.spacingS
                                readonly property real cell: form.wide ? (card.width - TilloraTheme.spacingM) / 2 : card.width
                                Column {
                                    width: parent.cell
                                    spacing: TilloraTheme.spacingXs
                                    AppText { text: L10n.t("Tên kho"); textStyle: TilloraTheme.LabelMedium }
                                    AppTextField {
                                        objectName: "warehouseName"
                                        width: parent.width
                                        placeholderText: "VD: Kho Tillora Sala"
                                        text: panel.state.formName
                                        onTextChanged: panel.state.setFormName(text)
                                    }
                                }
                                Column {
                                    width: parent.cell
                                    spacing: TilloraTheme.spacingXs
                                    AppText { text: L10n.t("Mã kho"); textStyle: TilloraTheme.LabelMedium }
                                    AppTextField {
                                        objectName: "warehouseCode"
                                        width: parent.width
                                        placeholderText: L10n.t("Tự sinh nếu để trống")
                                        text: panel.state.formCode
                                        onTextChanged: panel.state.setFormCode(text)
                                    }
                                }
                            }
                            Grid {
                                columns: form.wide ? 3 : 1
                                columnSpacing: TilloraTheme.spacingM
                                rowSpacing: TilloraTheme.spacingS
                                readonly property real cell: form.wide ? (card.width - 2 * TilloraTheme.spacingM) / 3 : card.width
                                Column {
                                    width: parent.cell
                                    spacing: TilloraTheme.spacingXs
                                    AppText { text: L10n.t("Loại kho"); textStyle: TilloraTheme.LabelMedium }
                                    StaffChoiceBox {
                                        objectName: "warehouseType"
                                        width: parent.width
                                        rows: [
                                            { key: "retail", label: "Kho retail / showroom" },
                                            { key: "kitchen", label: L10n.t("Kho bếp / vật dụng") }
                                        ]
                                        currentIndex: panel.state.formType === "kitchen" ? 1 : 0
                                        onChosen: (key) => panel.state.setFormType(key)
                                    }
                                }
                                Column {
                                    width: parent.cell
                                    spacing: TilloraTheme.spacingXs
                                    AppText { text: L10n.t("Sắp xếp"); textStyle: TilloraTheme.LabelMedium }
                                    AppTextField {
                                        objectName: "warehouseSort"
                                        width: parent.width
                                        placeholderText: "0"
                                        inputMethodHints: Qt.ImhDigitsOnly
                                        text: panel.state.formSort
                                        onTextChanged: panel.state.setFormSort(text)
                                    }
                                }
                                Column {
                                    width: parent.cell
                                    spacing: TilloraTheme.spacingXs
                                    AppText { text: L10n.t("Trạng thái"); textStyle: TilloraTheme.LabelMedium }
                                    StaffChoiceBox {
                                        objectName: "warehouseStatus"
                                        width: parent.width
                                        rows: [
                                            { key: "on", label: L10n.t("Đang bật") },
                                            { key: "off", label: L10n.t("Tắt kho") }
                                        ]
                                        currentIndex: panel.state.formActive ? 0 : 1
                                        onChosen: (key) => panel.state.setFormActive(key === "on")
                                    }
                                }
                            }

                            AppText {
                                width: card.width
                                text: L10n.t("Kênh bán hàng đang nối với kho này")
                                textStyle: TilloraTheme.TitleSmall
                                wrapMode: Text.Wrap
                            }
                            Flow {
                                id: channels
                                width: card.width
                                spacing: TilloraTheme.spacingS
                                readonly property int perRow: Math.max(1, Math.floor((width + spacing) / (190 + spacing)))
                                Repeater {
                                    model: panel.state.channelTiles
                                    delegate: WarehouseChannelTile {
                                        required property var modelData
                                        width: (channels.width - (channels.perRow - 1) * channels.spacing) / channels.perRow
                                        key: modelData.key
                                        label: modelData.label
                                        checked: modelData.checked
                                        onToggled: panel.state.toggleChannel(key)
                                    }
                                }
                            }
                            AppText {
                                width: card.width
                                text: L10n.t("Ví dụ: kho bếp nối iPad/POS nhà hàng; kho bán lẻ nối Retail POS, GrabMart hoặc Website.")
                                muted: true
                                textStyle: TilloraTheme.BodySmall
                                wrapMode: Text.Wrap
                            }
                            Flow {
                                width: card.width
                                spacing: TilloraTheme.spacingS
                                AppButton {
                                    objectName: "warehouseNew"
                                    kind: AppButton.Outlined
                                    iconName: "add"
                                    text: L10n.t("Tạo kho mới")
                                    enabled: !panel.state.saving
                                    onClicked: panel.state.selectWarehouse("")
                                }
                                AppButton {
                                    objectName: "warehouseSave"
                                    iconName: "check"
                                    text: form.creating ? L10n.t("Tạo kho") : L10n.t("Lưu cấu hình kho")
                                    busy: panel.state.saving
                                    enabled: !panel.state.saving
                                    onClicked: panel.state.save()
                                }
                                AppButton {
                                    objectName: "warehouseOpenScreen"
                                    kind: AppButton.Outlined
                                    iconName: "store"
                                    text: L10n.t("Mở màn Kho")
                                    onClicked: panel.state.openWarehouseScreen()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
