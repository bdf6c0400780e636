pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Retail

// The cart of the current sale tab: the header with the count and "Xóa giỏ", the lines and combo
// cards (or the empty view), and the footer: customer, voucher, discount and note rows, the totals
// and the "In" and "Thanh toán" buttons.
Rectangle {
    id: pane
    objectName: "retailCartPane"
    required property RetailScreenState state
    // Under the products the pane is wide and low: the footer stands beside the lines.
    readonly property bool side: state.narrow
    readonly property real footerWidth: side ? Math.min(440, width * 0.46) : width - 2 * TilloraTheme.spacingM

    color: TilloraTheme.surface

    Item {
        id: header
        x: TilloraTheme.spacingM
        y: TilloraTheme.spacingS
        width: pane.side ? pane.width - pane.footerWidth - 3 * TilloraTheme.spacingM : pane.width - 2 * TilloraTheme.spacingM
        height: 40
        AppIcon {
            id: cartIcon
            anchors.verticalCenter: parent.verticalCenter
            name: "cart"
            color: TilloraTheme.primary
        }
        AppText {
            id: heading
            anchors.left: cartIcon.right
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Giỏ hàng")
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
        }
        AppText {
            objectName: "retailCartCount"
            anchors.left: heading.right
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: pane.state.entryCountText
            muted: true
        }
        AppIconButton {
            objectName: "retailClearCart"
            fingerReach: true
            visible: pane.state.hasLines
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconName: "list-remove"
            iconColor: TilloraTheme.error
            toolTip: L10n.t("Xóa giỏ")
            onClicked: pane.state.clearCart()
        }
    }

    // Under the footer the list is drawn through an opaque layer, so the icons' shapes are cut at its
    // edge like the rest (beside the footer nothing overlaps it). Not for an empty cart: the software
    // renderer repaints a layer's whole box every frame, also while only the product grid scrolls.
    // (Switched by the rows, not by the box's size: a layer switched inside its item's own resize
    // crashes the toolkit.)
    Item {
        id: linesBox
        anchors.left: parent.left
        anchors.right: pane.side ? footer.left : parent.right
        anchors.top: header.bottom
        anchors.bottom: pane.side ? parent.bottom : footer.top
        anchors.leftMargin: TilloraTheme.spacingM
        anchors.rightMargin: TilloraTheme.spacingM
        anchors.topMargin: TilloraTheme.spacingXs
        anchors.bottomMargin: pane.side ? TilloraTheme.spacingS : TilloraTheme.spacingM
        layer.enabled: !pane.side && lines.count > 0
        Rectangle {
            anchors.fill: parent
            color: pane.color
        }
        ListView {
            id: lines
            objectName: "retailCartLines"
            anchors.fill: parent
            clip: true
            spacing: TilloraTheme.spacingXs
            model: pane.state.cartLines
            // A line that lands below the fold comes into view: the cashier sees what was scanned. The
            // model says so before the list has the row, and the row settles its height after it is
            // made, so the list follows the row until the cashier moves the list.
            property int landedRow: -1
            function followLanded() {
                if (landedRow >= 0 && landedRow < count)
                    positionViewAtIndex(landedRow, ListView.Contain)
            }
            Connections {
                target: lines.model
                function onRowsInserted(parent, first, last) {
                    lines.landedRow = last
                }
                function onModelReset() {
                    lines.landedRow = -1
                }
            }
            // Out of the list's own layout: moving it from inside a row's change crashes the list.
            Timer {
                id: followTimer
                interval: 0
                onTriggered: lines.followLanded()
            }
            onCountChanged: followTimer.restart()
            // Rows above may grow after the landing, and the footer with them (the server's figures add
            // a hint, a lot box or a total's row): the landed line stays in view.
            onContentHeightChanged: if (landedRow >= 0) followTimer.restart()
            onHeightChanged: if (landedRow >= 0) followTimer.restart()
            onMovementStarted: landedRow = -1
            // A plain line or a combo card; a row never changes its kind (the model inserts, removes or
            // resets rows for that), so the other kind's view is never shown stale.
            delegate: Item {
                id: entry
                required property int index
                required property string kind
                required property int line
                required property string name
                required property int qty
                required property string amountText
                required property bool canPickVoucher
                required property bool hasVoucher
                required property string promoText
                required property var lotOptions
                required property int lotIndex
                required property string priceText
                required property string listPriceText
                required property bool hasOverride
                required property string note
                required property string comboId
                required property string comboTitle
                required property string comboMembers
                required property string comboPerText
                required property int comboCount
                objectName: "cartEntry_" + index
                width: lines.width
                height: kind === "combo" ? comboCard.implicitHeight : lineRow.implicitHeight
                onHeightChanged: if (index === lines.landedRow) followTimer.restart()
                RetailCartLine {
                    id: lineRow
                    objectName: "cartLine_" + entry.index
                    visible: entry.kind === "line"
                    enabled: visible
                    width: lines.width
                    state: pane.state
                    entry: entry.index
                    line: entry.line
                    name: entry.name
                    qty: entry.qty
                    amountText: entry.amountText
                    canPickVoucher: entry.canPickVoucher
                    hasVoucher: entry.hasVoucher
                    promoText: entry.promoText
                    lotOptions: entry.lotOptions
                    lotIndex: entry.lotIndex
                    priceText: entry.priceText
                    listPriceText: entry.listPriceText
                    hasOverride: entry.hasOverride
                    note: entry.note
                }
                RetailComboCard {
                    id: comboCard
                    objectName: "comboCard_" + entry.index
                    visible: entry.kind === "combo"
                    enabled: visible
                    width: lines.width
                    state: pane.state
                    entry: entry.index
                    comboId: entry.comboId
                    comboTitle: entry.comboTitle
                    comboMembers: entry.comboMembers
                    comboPerText: entry.comboPerText
                    comboCount: entry.comboCount
                    amountText: entry.amountText
                }
            }
        }
        // More lines than the box holds: a bar and a fade say the list scrolls.
        ScrollHint {
            objectName: "retailCartScrollHint"
            flickable: lines
            fadeColor: pane.color
        }
    }

    RetailEmptyCart {
        anchors.horizontalCenter: linesBox.horizontalCenter
        anchors.verticalCenter: linesBox.verticalCenter
        visible: !pane.state.hasLines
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
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: pane.side ? TilloraTheme.spacingS : TilloraTheme.spacingM
        anchors.rightMargin: TilloraTheme.spacingM
        width: pane.footerWidth
        spacing: pane.side ? 0 : 2

        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
        // Customer, voucher, discount and note in one row of chips (two rows of two where the footer
        // is too narrow for one): the lines keep the height.
        Flow {
            id: chips
            objectName: "retailCartChips"
            readonly property real gap: TilloraTheme.spacingS
            readonly property real shortWidths: voucherChip.implicitWidth + discountChip.implicitWidth
                                                + noteChip.implicitWidth + 3 * gap
            readonly property bool oneRow: width - shortWidths >= 100
            readonly property real half: (width - gap) / 2
            width: parent.width
            topPadding: (TilloraTheme.touchTarget - 32) / 2
            bottomPadding: topPadding
            spacing: gap
            RetailCartChip {
                objectName: "retailCustomerRow"
                valueName: "retailCustomerValue"
                width: chips.oneRow ? chips.width - chips.shortWidths : chips.half
                iconName: "person"
                text: pane.state.customerText
                onTapped: pane.state.openCustomerPicker()
            }
            RetailCartChip {
                id: voucherChip
                objectName: "retailOrderVoucherRow"
                valueName: "retailOrderVoucherValue"
                maximumWidth: chips.width * 0.3
                width: chips.oneRow ? implicitWidth : chips.half
                iconName: "ticket"
                text: pane.state.hasOrderVoucher ? pane.state.orderVoucherText : L10n.t("Voucher")
                accent: pane.state.hasOrderVoucher
                onTapped: pane.state.pickOrderVoucher()
            }
            RetailCartChip {
                id: discountChip
                objectName: "retailDiscountRow"
                valueName: "retailDiscountValue"
                maximumWidth: chips.width * 0.22
                width: chips.oneRow ? implicitWidth : chips.half
                iconName: "percent"
                text: pane.state.hasDiscount ? pane.state.discountText : L10n.t("Giảm giá")
                accent: pane.state.hasDiscount
                onTapped: pane.state.openManualDiscount()
            }
            RetailCartChip {
                id: noteChip
                objectName: "retailNoteRow"
                valueName: "retailNoteValue"
                maximumWidth: chips.width * 0.2
                width: chips.oneRow ? implicitWidth : chips.half
                iconName: "document"
                text: pane.state.noteText !== "" ? pane.state.noteText : L10n.t("Ghi chú")
                accent: pane.state.noteText !== ""
                onTapped: pane.state.editNote()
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
                readonly property color tone: modelData.tone === "promo" ? TilloraTheme.amberText
                                              : modelData.tone === "discount" ? TilloraTheme.success : TilloraTheme.text
                AppText {
                    anchors.left: parent.left
                    anchors.leftMargin: TilloraTheme.spacingXs
                    anchors.right: rowValue.left
                    anchors.rightMargin: TilloraTheme.spacingS
                    text: totalRow.modelData.label
                    textStyle: TilloraTheme.LabelLarge
                    color: totalRow.modelData.tone === "" ? TilloraTheme.textMuted : totalRow.tone
                    elide: Text.ElideRight
                }
                AppText {
                    id: rowValue
                    objectName: "retailTotalValue_" + totalRow.modelData.key
                    anchors.right: parent.right
                    anchors.rightMargin: TilloraTheme.spacingXs
                    text: totalRow.modelData.value
                    textStyle: TilloraTheme.LabelLarge
                    color: totalRow.tone
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
        Item {
            width: parent.width
            height: payValue.implicitHeight
            AppText {
                anchors.left: parent.left
                anchors.leftMargin: TilloraTheme.spacingXs
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("TỔNG CỘNG")
                textStyle: TilloraTheme.TitleMedium
                font.weight: Font.Bold
            }
            AppText {
                id: payValue
                objectName: "retailPayTotal"
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingXs
                text: pane.state.payText
                textStyle: TilloraTheme.TitleLarge
                font.weight: Font.Bold
                color: TilloraTheme.primary
            }
        }
        Item {
            width: parent.width
            height: TilloraTheme.spacingXs
        }
        Row {
            width: parent.width
            spacing: TilloraTheme.spacingS
            AppButton {
                id: printButton
                objectName: "retailPrintButton"
                kind: AppButton.Outlined
                iconName: "print"
                text: L10n.t("In")
                enabled: pane.state.canPay
                onClicked: pane.state.printPreview()
            }
            AppButton {
                objectName: "retailPayButton"
                width: parent.width - printButton.width - parent.spacing
                text: pane.state.payButtonText
                enabled: pane.state.canPay && !pane.state.checkingOut
                onClicked: pane.state.checkout()
            }
        }
    }
}
