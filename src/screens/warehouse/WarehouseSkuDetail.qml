pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// The panel under an unfolded stock row: its picture, the name with the edit button (for those who
// may edit items), the group line, the item's fields in a wrap, and its actions: label and purchase
// for a SKU, issue and receive for a kitchen item.
Rectangle {
    id: view
    objectName: "skuDetail"
    required property WarehouseSkuPanel panel
    readonly property var detail: view.panel.detail
    readonly property bool retail: detail.retail === true

    implicitHeight: body.implicitHeight + 2 * TilloraTheme.spacingL
    height: implicitHeight
    color: TilloraTheme.surface

    Row {
        id: body
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingL
        width: parent.width - 2 * TilloraTheme.spacingL
        spacing: TilloraTheme.spacingL

        Rectangle {
            width: 96
            height: 96
            radius: 8
            color: TilloraTheme.fieldFill
            AppText {
                anchors.centerIn: parent
                text: view.detail.emoji ? view.detail.emoji : "📦"
                font.pixelSize: TilloraTheme.placeholderGlyphSize
            }
        }

        Column {
            width: body.width - 96 - body.spacing
            spacing: TilloraTheme.spacingS

            Row {
                width: parent.width
                spacing: TilloraTheme.spacingS
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (editButton.visible ? editButton.width + parent.spacing : 0)
                    text: view.detail.name ?? ""
                    textStyle: TilloraTheme.TitleMedium
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                AppIconButton {
                    id: editButton
                    objectName: "skuEdit"
                    visible: view.panel.canEdit
                    enabled: !view.panel.acting
                    iconName: "settings"
                    toolTip: L10n.t("Chỉnh sửa sản phẩm")
                    onClicked: view.panel.edit()
                }
            }
            AppText {
                text: view.detail.groupLine ?? ""
                muted: true
            }
            Flow {
                id: fields
                width: parent.width
                spacing: TilloraTheme.spacingM
                readonly property real cell: Math.max(150, (width - 3 * spacing) / 4)
                Repeater {
                    model: view.detail.fields ?? []
                    delegate: Column {
                        id: fieldCell
                        required property var modelData
                        width: fields.cell
                        spacing: 2
                        AppText {
                            width: parent.width
                            text: fieldCell.modelData.label
                            textStyle: TilloraTheme.LabelMedium
                            muted: true
                            elide: Text.ElideRight
                        }
                        AppText {
                            width: parent.width
                            text: fieldCell.modelData.value
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                        }
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: TilloraTheme.cardBorder
                        }
                    }
                }
            }
            Row {
                anchors.right: parent.right
                spacing: TilloraTheme.spacingS
                AppButton {
                    objectName: "skuPrintLabel"
                    visible: view.retail
                    enabled: !view.panel.acting
                    kind: AppButton.Outlined
                    iconName: "print"
                    text: L10n.t("In tem mã")
                    onClicked: view.panel.printLabel()
                }
                AppButton {
                    objectName: "skuPurchase"
                    visible: view.retail
                    enabled: !view.panel.acting
                    iconName: "cart"
                    text: L10n.t("Nhập hàng")
                    onClicked: view.panel.purchase()
                }
                AppButton {
                    objectName: "skuIssue"
                    visible: !view.retail
                    enabled: !view.panel.acting
                    kind: AppButton.Outlined
                    danger: true
                    iconName: "minus"
                    text: L10n.t("Xuất")
                    onClicked: view.panel.receiveOrIssue(false)
                }
                AppButton {
                    objectName: "skuReceive"
                    visible: !view.retail
                    enabled: !view.panel.acting
                    iconName: "add"
                    text: L10n.t("Nhập")
                    onClicked: view.panel.receiveOrIssue(true)
                }
            }
        }
    }
}
