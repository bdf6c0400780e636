pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Retail

// The lines of the current sale tab (name, lot, quantity, amount, the gift button of its product
// promotions and the promotion it takes), then the order voucher and the totals.
Rectangle {
    id: pane
    objectName: "retailCartPane"
    required property RetailScreenState state

    color: TilloraTheme.surface

    AppText {
        id: heading
        x: TilloraTheme.spacingM
        y: TilloraTheme.spacingM
        text: L10n.t("Giỏ hàng")
        textStyle: TilloraTheme.TitleMedium
        font.weight: Font.Bold
    }

    AppText {
        objectName: "retailCartEmpty"
        anchors.centerIn: lines
        visible: lines.count === 0
        text: L10n.t("Chưa có sản phẩm")
        muted: true
    }

    ListView {
        id: lines
        objectName: "retailCartLines"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: heading.bottom
        anchors.bottom: footer.top
        anchors.margins: TilloraTheme.spacingM
        clip: true
        spacing: TilloraTheme.spacingXs
        model: pane.state.cartLines
        delegate: Rectangle {
            id: line
            required property int index
            required property string name
            required property int qty
            required property string lotText
            required property string amountText
            required property bool canPickVoucher
            required property bool hasVoucher
            required property string promoText
            objectName: "cartLine_" + index
            width: lines.width
            height: Math.max(texts.implicitHeight, giftButton.height) + 2 * TilloraTheme.spacingS
            radius: TilloraTheme.fieldRadius
            color: TilloraTheme.fieldFill
            // The line's product promotions: amber when one is chosen.
            Rectangle {
                id: giftButton
                objectName: "cartLineGift_" + line.index
                visible: line.canPickVoucher
                x: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                width: visible ? 32 : 0
                height: 32
                radius: TilloraTheme.buttonRadius
                color: line.hasVoucher ? TilloraTheme.stateAmber : TilloraTheme.surface
                border.width: 1
                border.color: TilloraTheme.stateAmber
                AppIcon {
                    anchors.centerIn: parent
                    name: "gift"
                    color: line.hasVoucher ? TilloraTheme.onPrimary : TilloraTheme.stateAmber
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: pane.state.pickLineVoucher(line.index)
                }
            }
            Column {
                id: texts
                anchors.left: giftButton.right
                anchors.right: amount.left
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: TilloraTheme.spacingS
                anchors.rightMargin: TilloraTheme.spacingS
                AppText {
                    objectName: "cartLineName_" + line.index
                    width: parent.width
                    text: line.name
                    textStyle: TilloraTheme.LabelLarge
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                AppText {
                    objectName: "cartLineQty_" + line.index
                    width: parent.width
                    text: "× " + line.qty + (line.lotText !== "" ? "  •  " + line.lotText : "")
                    textStyle: TilloraTheme.LabelMedium
                    muted: true
                }
                AppText {
                    objectName: "cartLinePromo_" + line.index
                    visible: line.promoText !== ""
                    width: parent.width
                    text: line.promoText
                    textStyle: TilloraTheme.LabelMedium
                    color: TilloraTheme.amberText
                    elide: Text.ElideRight
                }
            }
            AppText {
                id: amount
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                text: line.amountText
                textStyle: TilloraTheme.LabelLarge
                color: TilloraTheme.primary
                font.weight: Font.Bold
            }
        }
    }

    // The footer stays opaque over a list that scrolls under it.
    Rectangle {
        anchors.fill: footer
        anchors.topMargin: -TilloraTheme.spacingS
        anchors.leftMargin: -TilloraTheme.spacingM
        anchors.rightMargin: -TilloraTheme.spacingM
        anchors.bottomMargin: -TilloraTheme.spacingM
        color: pane.color
    }

    Column {
        id: footer
        objectName: "retailCartFooter"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: TilloraTheme.spacingM
        spacing: TilloraTheme.spacingXs

        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }

        // "Voucher": the order voucher, opened by a tap.
        Rectangle {
            id: voucherRow
            objectName: "retailOrderVoucherRow"
            width: parent.width
            height: Math.max(TilloraTheme.buttonMinHeight - 8, voucherValue.implicitHeight + TilloraTheme.spacingS)
            radius: TilloraTheme.buttonRadius
            color: voucherTap.pressed ? TilloraTheme.pressedTint : voucherTap.containsMouse ? TilloraTheme.hoverTint : "transparent"
            AppIcon {
                id: voucherIcon
                x: TilloraTheme.spacingXs
                anchors.verticalCenter: parent.verticalCenter
                name: "ticket"
                color: TilloraTheme.textMuted
            }
            AppText {
                id: voucherLabel
                anchors.left: voucherIcon.right
                anchors.leftMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("Voucher")
                muted: true
            }
            AppText {
                id: voucherValue
                objectName: "retailOrderVoucherValue"
                anchors.left: voucherLabel.right
                anchors.leftMargin: TilloraTheme.spacingM
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingXs
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: pane.state.orderVoucherText
                color: pane.state.hasOrderVoucher ? TilloraTheme.success : TilloraTheme.primary
                font.weight: pane.state.hasOrderVoucher ? Font.Bold : Font.Normal
                elide: Text.ElideRight
            }
            MouseArea {
                id: voucherTap
                anchors.fill: parent
                hoverEnabled: true
                onClicked: pane.state.pickOrderVoucher()
            }
        }

        Repeater {
            model: pane.state.totalRows
            delegate: Item {
                id: totalRow
                required property var modelData
                objectName: "retailTotal_" + modelData.key
                width: parent ? parent.width : 0
                height: rowValue.implicitHeight
                AppText {
                    anchors.left: parent.left
                    anchors.right: rowValue.left
                    anchors.rightMargin: TilloraTheme.spacingS
                    text: totalRow.modelData.label
                    textStyle: TilloraTheme.LabelLarge
                    muted: totalRow.modelData.tone === ""
                    color: totalRow.modelData.tone === "promo" ? TilloraTheme.amberText
                           : totalRow.modelData.tone === "discount" ? TilloraTheme.success : TilloraTheme.textMuted
                    elide: Text.ElideRight
                }
                AppText {
                    id: rowValue
                    anchors.right: parent.right
                    text: totalRow.modelData.value
                    textStyle: TilloraTheme.LabelLarge
                    color: totalRow.modelData.tone === "promo" ? TilloraTheme.amberText
                           : totalRow.modelData.tone === "discount" ? TilloraTheme.success : TilloraTheme.text
                }
            }
        }

        Item {
            width: parent.width
            height: payValue.implicitHeight
            AppText {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("TỔNG CỘNG")
                textStyle: TilloraTheme.TitleMedium
                font.weight: Font.Bold
            }
            AppText {
                id: payValue
                objectName: "retailPayTotal"
                anchors.right: parent.right
                text: pane.state.payText
                textStyle: TilloraTheme.TitleLarge
                font.weight: Font.Bold
                color: TilloraTheme.primary
            }
        }
    }
}
