pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Retail

// The cart column of a tab backed by a server-held order: its number and unit count, a red lock
// while this till may not edit it (with "Tiếp quản" while the order is still open), the server's
// lines with their steps and removal, then the customer, voucher, discount and note rows, the
// server's totals and the pay button.
Rectangle {
    id: panel
    objectName: "retailCanonicalPanel"
    required property RetailScreenState state
    readonly property RetailCanonicalOrders orders: state.canonical
    // Under the products the panel is wide and low: the footer stands beside the lines.
    readonly property bool side: state.narrow
    readonly property real footerWidth: side ? Math.min(440, width * 0.46) : width - 2 * TilloraTheme.spacingM
    // Rows and steps take no tap while read-only or while a command travels.
    readonly property bool live: !orders.readOnly && !orders.busy

    color: TilloraTheme.surface

    Item {
        id: header
        x: TilloraTheme.spacingM
        y: TilloraTheme.spacingS
        width: panel.side ? panel.width - panel.footerWidth - 3 * TilloraTheme.spacingM : panel.width - 2 * TilloraTheme.spacingM
        height: 40
        AppIcon {
            id: cartIcon
            anchors.verticalCenter: parent.verticalCenter
            name: "cart"
            color: TilloraTheme.primary
        }
        AppText {
            id: heading
            objectName: "canonicalTitle"
            anchors.left: cartIcon.right
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: panel.orders.title
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
        }
        AppText {
            id: count
            objectName: "canonicalCount"
            anchors.left: heading.right
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: panel.orders.countText
            muted: true
        }
        AppIcon {
            id: lockIcon
            objectName: "canonicalLock"
            visible: panel.orders.readOnly
            anchors.left: count.right
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            name: "lock"
            size: 18
            color: TilloraTheme.error
        }
        AppText {
            objectName: "canonicalLockText"
            visible: panel.orders.readOnly && text !== ""
            anchors.left: lockIcon.right
            anchors.leftMargin: TilloraTheme.spacingXs
            anchors.right: takeoverButton.visible ? takeoverButton.left : parent.right
            anchors.rightMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: panel.orders.lockText
            textStyle: TilloraTheme.LabelSmall
            color: TilloraTheme.error
            elide: Text.ElideRight
        }
        AppButton {
            id: takeoverButton
            objectName: "canonicalTakeover"
            visible: panel.orders.canTakeover
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            kind: AppButton.Plain
            iconName: "unlock"
            text: L10n.t("Tiếp quản")
            busy: panel.orders.busy
            enabled: !panel.orders.busy
            onClicked: panel.orders.takeover()
        }
    }

    Item {
        id: linesBox
        anchors.left: parent.left
        anchors.right: panel.side ? footer.left : parent.right
        anchors.top: header.bottom
        anchors.bottom: panel.side ? parent.bottom : footer.top
        anchors.leftMargin: TilloraTheme.spacingM
        anchors.rightMargin: TilloraTheme.spacingM
        anchors.topMargin: TilloraTheme.spacingXs
        anchors.bottomMargin: panel.side ? TilloraTheme.spacingS : TilloraTheme.spacingM
        ListView {
            id: lines
            objectName: "canonicalLines"
            anchors.fill: parent
            clip: true
            spacing: TilloraTheme.spacingS
            model: panel.orders.lines
            delegate: Rectangle {
                id: card
                required property int index
                required property string name
                required property int qty
                required property string amountText
                required property string priceText
                required property string promoText
                required property bool editable
                objectName: "canonicalLine_" + index
                width: lines.width
                implicitHeight: cardColumn.implicitHeight + 2 * TilloraTheme.spacingS
                height: implicitHeight
                radius: TilloraTheme.fieldRadius
                color: TilloraTheme.fieldFill
                Column {
                    id: cardColumn
                    x: TilloraTheme.spacingS
                    y: TilloraTheme.spacingS
                    width: card.width - 2 * TilloraTheme.spacingS
                    spacing: TilloraTheme.spacingXs
                    Item {
                        width: parent.width
                        height: Math.max(lineName.implicitHeight, 24)
                        AppText {
                            id: lineName
                            objectName: "canonicalLineName_" + card.index
                            anchors.left: parent.left
                            anchors.right: lineAmount.left
                            anchors.rightMargin: TilloraTheme.spacingS
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.name
                            textStyle: TilloraTheme.LabelLarge
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        AppText {
                            id: lineAmount
                            objectName: "canonicalLineAmount_" + card.index
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.amountText
                            textStyle: TilloraTheme.LabelLarge
                            color: TilloraTheme.primary
                            font.weight: Font.Bold
                        }
                    }
                    AppText {
                        objectName: "canonicalLinePromo_" + card.index
                        visible: card.promoText !== ""
                        width: parent.width
                        text: card.promoText
                        textStyle: TilloraTheme.LabelMedium
                        color: TilloraTheme.amberText
                        elide: Text.ElideRight
                    }
                    Item {
                        width: parent.width
                        height: 28
                        AppText {
                            objectName: "canonicalLinePrice_" + card.index
                            anchors.left: parent.left
                            anchors.right: steps.left
                            anchors.rightMargin: TilloraTheme.spacingS
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.priceText
                            textStyle: TilloraTheme.LabelMedium
                            muted: true
                            elide: Text.ElideRight
                        }
                        Row {
                            id: steps
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: TilloraTheme.spacingXs
                            RetailStepButton {
                                objectName: "canonicalLineMinus_" + card.index
                                iconName: "minus"
                                enabled: panel.live && card.editable
                                opacity: enabled ? 1 : 0.5
                                onTapped: panel.orders.changeQty(card.index, -1)
                            }
                            AppText {
                                objectName: "canonicalLineQty_" + card.index
                                width: 32
                                height: 28
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                text: card.qty
                                textStyle: TilloraTheme.LabelLarge
                                font.weight: Font.Bold
                            }
                            RetailStepButton {
                                objectName: "canonicalLinePlus_" + card.index
                                iconName: "add"
                                enabled: panel.live && card.editable
                                opacity: enabled ? 1 : 0.5
                                onTapped: panel.orders.changeQty(card.index, 1)
                            }
                            // Clear of the plus step's reach: the remove takes a finger's press around it too.
                            Item {
                                width: TilloraTheme.spacingS
                                height: 1
                            }
                            AppIconButton {
                                objectName: "canonicalLineRemove_" + card.index
                                width: 28
                                height: 28
                                fingerReach: true
                                iconName: "close"
                                iconColor: TilloraTheme.error
                                toolTip: L10n.t("Xóa dòng")
                                enabled: panel.live && card.editable
                                opacity: enabled ? 1 : 0.5
                                onClicked: panel.orders.removeLine(card.index)
                            }
                        }
                    }
                }
            }
        }
    }

    RetailEmptyCart {
        objectName: "canonicalEmpty"
        anchors.horizontalCenter: linesBox.horizontalCenter
        anchors.verticalCenter: linesBox.verticalCenter
        visible: !panel.orders.hasLines
    }

    Rectangle {
        anchors.fill: footer
        anchors.topMargin: -TilloraTheme.spacingS
        anchors.leftMargin: -TilloraTheme.spacingM
        anchors.rightMargin: -TilloraTheme.spacingM
        anchors.bottomMargin: -TilloraTheme.spacingM
        color: panel.color
    }

    Column {
        id: footer
        objectName: "canonicalFooter"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: panel.side ? TilloraTheme.spacingS : TilloraTheme.spacingM
        anchors.rightMargin: TilloraTheme.spacingM
        width: panel.footerWidth
        spacing: panel.side ? 0 : 2

        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
        RetailClickRow {
            dense: panel.side
            enabled: panel.live
            objectName: "canonicalCustomerRow"
            valueName: "canonicalCustomerValue"
            label: L10n.t("Khách hàng")
            value: panel.orders.customerText
            onTapped: panel.orders.pickCustomer()
        }
        RetailClickRow {
            dense: panel.side
            enabled: panel.live
            objectName: "canonicalVoucherRow"
            label: L10n.t("Voucher")
            value: L10n.t("Thêm")
            onTapped: panel.orders.pickVoucher()
        }
        RetailClickRow {
            dense: panel.side
            enabled: panel.live
            objectName: "canonicalDiscountRow"
            label: L10n.t("Giảm giá")
            value: L10n.t("Thêm")
            onTapped: panel.orders.editManualDiscount()
        }
        RetailClickRow {
            dense: panel.side
            enabled: panel.live
            objectName: "canonicalNoteRow"
            valueName: "canonicalNoteValue"
            label: L10n.t("Ghi chú") + ":"
            value: panel.orders.noteText
            accent: panel.orders.noteText !== ""
            onTapped: panel.orders.editNote()
        }
        Item {
            width: parent.width
            height: subtotalValue.implicitHeight
            AppText {
                anchors.left: parent.left
                anchors.leftMargin: TilloraTheme.spacingXs
                text: L10n.t("Tạm tính")
                textStyle: TilloraTheme.LabelLarge
                muted: true
            }
            AppText {
                id: subtotalValue
                objectName: "canonicalSubtotal"
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingXs
                text: panel.orders.subtotalText
                textStyle: TilloraTheme.LabelLarge
            }
        }
        Item {
            visible: panel.orders.hasDiscount
            width: parent.width
            height: visible ? discountValue.implicitHeight : 0
            AppText {
                anchors.left: parent.left
                anchors.leftMargin: TilloraTheme.spacingXs
                text: L10n.t("Giảm giá")
                textStyle: TilloraTheme.LabelLarge
                color: TilloraTheme.success
            }
            AppText {
                id: discountValue
                objectName: "canonicalDiscount"
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingXs
                text: panel.orders.discountText
                textStyle: TilloraTheme.LabelLarge
                color: TilloraTheme.success
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
        Item {
            width: parent.width
            height: totalValue.implicitHeight
            AppText {
                anchors.left: parent.left
                anchors.leftMargin: TilloraTheme.spacingXs
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("TỔNG CỘNG")
                textStyle: TilloraTheme.TitleMedium
                font.weight: Font.Bold
            }
            AppText {
                id: totalValue
                objectName: "canonicalTotal"
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingXs
                text: panel.orders.totalText
                textStyle: TilloraTheme.TitleLarge
                font.weight: Font.Bold
                color: TilloraTheme.primary
            }
        }
        Item {
            width: parent.width
            height: TilloraTheme.spacingXs
        }
        AppButton {
            objectName: "canonicalPayButton"
            width: parent.width
            height: 50
            iconName: "card"
            text: panel.orders.payButtonText
            enabled: panel.orders.canPay
            onClicked: panel.orders.checkout()
        }
    }
}
