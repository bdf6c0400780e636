pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Widgets.Dialogs
import Tillora.Widgets.Customer
import Tillora.Screens.Checkout

// The checkout: the customer and the invoice, the bill's amounts and adjustment, the note, the tenders
// over the store's payment methods (with the bank-transfer QR) and the confirmation. The header and the
// footer stay; the middle scrolls. While a submission runs nothing closes the dialog.
FocusScope {
    id: dialog
    objectName: "checkoutDialog"
    required property CheckoutDialogState state

    readonly property bool wide: body.width > 560
    // From 1024 px the methods and the QR get a column of their own beside the bill.
    readonly property bool twoColumns: width >= 1024
    // The right column keeps at least the width that puts the bank rows beside the QR.
    readonly property real leftWidth: Math.min((card.width - 3 * TilloraTheme.spacingXl) * 0.45,
                                               card.width - 3 * TilloraTheme.spacingXl - qrPanel.besideWidth
                                               - TilloraTheme.spacingM)

    anchors.fill: parent
    focus: true
    Keys.onEscapePressed: dialog.state.leave()
    Component.onCompleted: forceActiveFocus()
    onParentChanged: if (parent) forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.scrim
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    Rectangle {
        id: card
        objectName: "dialogCard"
        x: (dialog.width - width) / 2
        y: TilloraTheme.dialogTop(dialog.height, height)
        width: TilloraTheme.dialogWidth(dialog.width, dialog.twoColumns ? 1240 : 760)
        height: Math.min(header.height + footer.height
                         + Math.max(leftContent.height, dialog.twoColumns ? rightContent.height : 0),
                         TilloraTheme.dialogMaxHeight(dialog.height, TilloraTheme.spacingL))
        radius: TilloraTheme.dialogRadius
        color: TilloraTheme.surface
        border.width: TilloraTheme.cardBorderWidth
        border.color: TilloraTheme.cardBorder
        clip: true

        MouseArea { anchors.fill: parent }

        // ---- Header: title, item count, amount due, close
        Item {
            id: header
            x: TilloraTheme.spacingXl
            width: parent.width - 2 * TilloraTheme.spacingXl
            height: headerColumn.implicitHeight + 2 * TilloraTheme.spacingL

            Column {
                id: headerColumn
                anchors.left: parent.left
                anchors.right: headerRight.left
                anchors.rightMargin: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                spacing: TilloraTheme.spacingXs
                AppText {
                    objectName: "checkoutTitle"
                    width: parent.width
                    text: dialog.state.headerTitle
                    textStyle: TilloraTheme.HeadlineSmall
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                AppText {
                    text: dialog.state.itemCountText
                    textStyle: TilloraTheme.BodyMedium
                    muted: true
                }
            }
            Row {
                id: headerRight
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: TilloraTheme.spacingM
                AppText {
                    objectName: "checkoutHeaderPayable"
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.state.payableText
                    textStyle: TilloraTheme.HeadlineSmall
                    color: TilloraTheme.primary
                    font.weight: Font.Bold
                }
                AppIconButton {
                    objectName: "checkoutCloseButton"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "close"
                    toolTip: L10n.t("Đóng")
                    enabled: !dialog.state.busy
                    onClicked: dialog.state.leave()
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: TilloraTheme.cardBorder
            }
        }

        // ---- Middle: from 1024 px wide two columns that scroll on their own (the customer, the bill and
        // the note | the methods, the amount, the QR and the payment lines, in sight beside the button that
        // adds them); narrower, one column in the same order as before.
        Flickable {
            id: scroller
            objectName: "checkoutScroller"
            anchors.top: header.bottom
            anchors.bottom: footer.top
            x: TilloraTheme.spacingXl
            width: dialog.twoColumns ? dialog.leftWidth : card.width - 2 * TilloraTheme.spacingXl
            contentHeight: leftContent.height
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            clip: true

            // Drawn into one opaque layer, so that the line icons are clipped with the rest when scrolled.
            Rectangle {
                id: leftContent
                width: scroller.width
                height: (dialog.twoColumns ? body.y + body.height : linesPart.y + linesPart.height)
                        + TilloraTheme.spacingL
                color: TilloraTheme.surface
                layer.enabled: true

                Column {
                    id: body
                    y: TilloraTheme.spacingL
                    width: parent.width - TilloraTheme.spacingM // clear of the scroll bar
                    spacing: TilloraTheme.spacingL

            // Customer and invoice.
            Rectangle {
                width: parent.width
                height: customerColumn.implicitHeight + 2 * TilloraTheme.spacingL
                radius: TilloraTheme.cardRadius
                color: TilloraTheme.fieldFill
                border.width: TilloraTheme.cardBorderWidth
                border.color: TilloraTheme.cardBorder

                Column {
                    id: customerColumn
                    x: TilloraTheme.spacingL
                    y: TilloraTheme.spacingL
                    width: parent.width - 2 * TilloraTheme.spacingL
                    spacing: TilloraTheme.spacingS

                    Row {
                        width: parent.width
                        spacing: TilloraTheme.spacingS
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "person"
                            color: TilloraTheme.primary
                        }
                        AppText {
                            objectName: "customerText"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.width - TilloraTheme.iconSize - perk.width
                                            - 2 * TilloraTheme.spacingS)
                            text: dialog.state.customerText
                            textStyle: TilloraTheme.TitleSmall
                            elide: Text.ElideRight
                        }
                        // The customer's perk, a small green pill.
                        Rectangle {
                            id: perk
                            objectName: "customerPerk"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: dialog.state.customerPerkLabel !== ""
                            width: perkText.implicitWidth + 2 * TilloraTheme.spacingM
                            height: TilloraTheme.chipHeight
                            radius: height / 2
                            color: TilloraTheme.surface
                            border.width: 1
                            border.color: TilloraTheme.success
                            AppText {
                                id: perkText
                                anchors.centerIn: parent
                                text: dialog.state.customerPerkLabel
                                textStyle: TilloraTheme.LabelMedium
                                color: TilloraTheme.success
                            }
                        }
                    }
                    AppText {
                        width: parent.width
                        visible: dialog.state.customerSubtitle !== ""
                        text: dialog.state.customerSubtitle
                        textStyle: TilloraTheme.BodySmall
                        muted: true
                        elide: Text.ElideRight
                    }
                    CheckoutSwitch {
                        objectName: "invoiceSwitch"
                        width: parent.width
                        text: L10n.t("Xuất hóa đơn công ty")
                        checked: dialog.state.invoiceRequested
                        onToggled: dialog.state.invoiceRequested = checked
                    }
                    Flow {
                        id: invoiceInputs
                        objectName: "invoiceInputs"
                        width: parent.width
                        visible: dialog.state.invoiceRequested
                        spacing: TilloraTheme.spacingM

                        // Widths of one row when wide, else every input on its own row.
                        function share(fixed, others) {
                            return dialog.wide ? fixed : width
                        }
                        function rest(used, gaps) {
                            return dialog.wide ? Math.max(140, width - used - gaps * spacing) : width
                        }

                        MstField {
                            objectName: "taxCodeField"
                            width: invoiceInputs.share(230)
                            controller: dialog.state.taxLookup
                            label: L10n.t("Mã số thuế")
                            dense: false
                            onMessage: (text, isError) => dialog.state.showMessage(text, isError)
                        }
                        TaxLockedField {
                            objectName: "companyField"
                            width: invoiceInputs.rest(230, 1)
                            holder: dialog.state.company
                            label: L10n.t("Tên công ty")
                            locked: dialog.state.taxLookup.verified
                            isDense: false
                        }
                        HolderField {
                            objectName: "buyerNameField"
                            width: invoiceInputs.share(220)
                            holder: dialog.state.buyerName
                            label: L10n.t("Người nhận hóa đơn")
                            dense: false
                        }
                        HolderField {
                            objectName: "phoneField"
                            width: invoiceInputs.share(160)
                            holder: dialog.state.phone
                            label: L10n.t("Số điện thoại")
                            dense: false
                            input.inputMethodHints: Qt.ImhDialableCharactersOnly
                        }
                        HolderField {
                            objectName: "emailField"
                            width: invoiceInputs.rest(380, 2)
                            holder: dialog.state.email
                            label: L10n.t("Email")
                            dense: false
                            input.inputMethodHints: Qt.ImhEmailCharactersOnly
                        }
                        AddressFields {
                            objectName: "addressFields"
                            width: invoiceInputs.width
                            fields: dialog.state.addressFields
                        }
                    }
                }
            }

            // Amounts and the bill adjustment.
            Rectangle {
                width: parent.width
                height: summaryColumn.implicitHeight + 2 * TilloraTheme.spacingL
                radius: TilloraTheme.cardRadius
                color: TilloraTheme.surface
                border.width: TilloraTheme.cardBorderWidth
                border.color: TilloraTheme.cardBorder

                Column {
                    id: summaryColumn
                    x: TilloraTheme.spacingL
                    y: TilloraTheme.spacingL
                    width: parent.width - 2 * TilloraTheme.spacingL
                    spacing: TilloraTheme.spacingS

                    Repeater {
                        model: dialog.state.summaryRows
                        delegate: CheckoutAmountRow {
                            required property var modelData
                            width: summaryColumn.width
                            label: modelData.label
                            value: modelData.value
                        }
                    }
                    AppTextField {
                        objectName: "adjustmentField"
                        width: parent.width
                        label: L10n.t("Điều chỉnh hóa đơn (đ)")
                        placeholderText: "0"
                        text: dialog.state.adjustmentText
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        onTextChanged: if (text !== dialog.state.adjustmentText) dialog.state.adjustmentText = text
                    }
                    Repeater {
                        model: dialog.state.totalsRows
                        delegate: CheckoutAmountRow {
                            required property var modelData
                            width: summaryColumn.width
                            label: modelData.label
                            value: modelData.value
                        }
                    }
                    CheckoutAmountRow {
                        objectName: "payableRow"
                        width: parent.width
                        label: L10n.t("Cần thanh toán")
                        value: dialog.state.payableText
                        textStyle: TilloraTheme.TitleLarge
                        valueColor: TilloraTheme.primary
                        emphasis: true
                    }
                }
            }

            // The note.
            Column {
                width: parent.width
                spacing: TilloraTheme.spacingXs
                AppText {
                    text: L10n.t("Ghi chú")
                    textStyle: TilloraTheme.LabelLarge
                    muted: true
                }
                NoteTextArea {
                    objectName: "noteField"
                    width: parent.width
                    minLines: 2
                    maxLines: 2
                    placeholderText: L10n.t("Nội dung sẽ được in trên bill")
                    text: dialog.state.noteText
                    input.wrapMode: TextEdit.Wrap
                    onEdited: (text) => {
                        dialog.state.noteText = text
                        if (dialog.state.noteText !== text)
                            replaceText(dialog.state.noteText)
                    }
                }
            }

                }
            }
        }
        ScrollHint { flickable: scroller }

        Flickable {
            id: tenderScroller
            objectName: "checkoutTenderScroller"
            visible: dialog.twoColumns
            anchors.top: header.bottom
            anchors.bottom: footer.top
            x: scroller.x + scroller.width + TilloraTheme.spacingXl
            width: card.width - x - TilloraTheme.spacingXl
            contentHeight: rightContent.height
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            clip: true

            Rectangle {
                id: rightContent
                width: tenderScroller.width
                height: linesPart.y + linesPart.height + TilloraTheme.spacingL
                color: TilloraTheme.surface
                layer.enabled: true
            }
        }
        ScrollHint { flickable: tenderScroller; visible: dialog.twoColumns && scrolls }

        // Methods, the next line's amount and reference, and the QR.
        Column {
            id: tenderPart
            parent: dialog.twoColumns ? rightContent : leftContent
            y: dialog.twoColumns ? TilloraTheme.spacingL : body.y + body.height + TilloraTheme.spacingL
            width: parent.width - TilloraTheme.spacingM
            spacing: TilloraTheme.spacingM

            AppText {
                text: L10n.t("Phương thức")
                textStyle: TilloraTheme.TitleSmall
            }
            Flow {
                width: parent.width
                spacing: TilloraTheme.spacingS
                Repeater {
                    model: dialog.state.methods
                    delegate: Rectangle {
                        id: chip
                        required property var modelData
                        readonly property bool selected: dialog.state.methodKey === modelData.key
                        objectName: "method_" + modelData.key
                        implicitWidth: chipRow.implicitWidth + 2 * TilloraTheme.spacingL
                        implicitHeight: TilloraTheme.buttonMinHeight
                        radius: height / 2
                        color: selected ? TilloraTheme.primaryContainer : TilloraTheme.surface
                        border.width: selected ? 2 : 1
                        border.color: selected ? TilloraTheme.primary : TilloraTheme.fieldBorder
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: TilloraTheme.spacingS
                            CheckoutIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: chip.modelData.icon
                                size: 20
                                color: chip.selected ? TilloraTheme.primary : TilloraTheme.text
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.modelData.label
                                textStyle: TilloraTheme.LabelLarge
                                color: chip.selected ? TilloraTheme.primary : TilloraTheme.text
                            }
                        }
                        opacity: enabled ? 1 : TilloraTheme.disabledOpacity
                        enabled: !dialog.state.busy
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: dialog.state.selectMethod(chip.modelData.key)
                        }
                    }
                }
            }
            Row {
                width: parent.width
                spacing: TilloraTheme.spacingM
                AppTextField {
                    objectName: "amountField"
                    width: (parent.width - addLine.width - 2 * parent.spacing) * 0.45
                    label: L10n.t("Số tiền")
                    text: dialog.state.amountText
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    onTextChanged: if (text !== dialog.state.amountText) dialog.state.amountText = text
                    onAccepted: dialog.state.addLine()
                }
                AppTextField {
                    objectName: "referenceField"
                    width: (parent.width - addLine.width - 2 * parent.spacing) * 0.55
                    label: L10n.t("Mã tham chiếu / approval")
                    text: dialog.state.referenceText
                    onTextChanged: if (text !== dialog.state.referenceText) dialog.state.referenceText = text
                }
                AppButton {
                    id: addLine
                    objectName: "addLineButton"
                    anchors.bottom: parent.bottom
                    kind: AppButton.Outlined
                    iconName: "add"
                    text: L10n.t("Thêm dòng")
                    enabled: !dialog.state.busy && dialog.state.collecting
                    onClicked: dialog.state.addLine()
                }
            }
            QrPanel {
                id: qrPanel
                width: parent.width
                visible: dialog.state.isQr
                state: dialog.state
            }
        }


        // Payment lines.
        Column {
            id: linesPart
            parent: dialog.twoColumns ? rightContent : leftContent
            y: tenderPart.y + tenderPart.height + TilloraTheme.spacingL
            width: parent.width - TilloraTheme.spacingM
            spacing: TilloraTheme.spacingS

            Item {
                width: parent.width
                height: fill.height
                AppText {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.t("Các dòng thanh toán")
                    textStyle: TilloraTheme.TitleSmall
                }
                AppButton {
                    id: fill
                    objectName: "fillRemainingButton"
                    anchors.right: parent.right
                    kind: AppButton.Plain
                    text: L10n.t("Đủ tiền")
                    enabled: dialog.state.hasRemain && !dialog.state.busy
                    onClicked: dialog.state.fillRemaining()
                }
            }
            AppText {
                visible: dialog.state.lines.count === 0
                text: L10n.t("Chưa có dòng thanh toán")
                muted: true
            }
            Repeater {
                model: dialog.state.lines
                delegate: Rectangle {
                    id: lineRow
                    required property int index
                    required property string icon
                    required property string title
                    required property string amountText
                    objectName: "paymentLine_" + index
                    width: linesPart.width
                    height: TilloraTheme.buttonMinHeight + TilloraTheme.spacingS
                    radius: TilloraTheme.cardRadius
                    color: TilloraTheme.fieldFill
                    CheckoutIcon {
                        id: lineIcon
                        anchors.left: parent.left
                        anchors.leftMargin: TilloraTheme.spacingM
                        anchors.verticalCenter: parent.verticalCenter
                        name: lineRow.icon
                        size: 20
                    }
                    AppText {
                        anchors.left: lineIcon.right
                        anchors.leftMargin: TilloraTheme.spacingS
                        anchors.right: lineAmount.left
                        anchors.rightMargin: TilloraTheme.spacingM
                        anchors.verticalCenter: parent.verticalCenter
                        text: lineRow.title
                        textStyle: TilloraTheme.BodyLarge
                        elide: Text.ElideRight
                    }
                    AppText {
                        id: lineAmount
                        anchors.right: removeLine.left
                        anchors.rightMargin: TilloraTheme.spacingS
                        anchors.verticalCenter: parent.verticalCenter
                        text: lineRow.amountText
                        textStyle: TilloraTheme.BodyLarge
                        font.weight: Font.DemiBold
                    }
                    AppIconButton {
                        id: removeLine
                        objectName: "removeLineButton_" + lineRow.index
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "close"
                        iconColor: TilloraTheme.error
                        toolTip: L10n.t("Xóa dòng")
                        enabled: !dialog.state.busy
                        onClicked: dialog.state.removeLine(lineRow.index)
                    }
                }
            }
            CheckoutAmountRow {
                width: parent.width
                label: L10n.t("Đã nhận")
                value: dialog.state.paidText
            }
            CheckoutAmountRow {
                objectName: "balanceRow"
                width: parent.width
                label: dialog.state.hasRemain ? L10n.t("Còn thiếu") : L10n.t("Tiền thối")
                value: dialog.state.hasRemain ? dialog.state.remainText : dialog.state.changeText
                valueColor: dialog.state.hasRemain ? TilloraTheme.amberText : TilloraTheme.success
                emphasis: true
            }
        }

        // ---- Footer: cancel and confirm
        Item {
            id: footer
            anchors.bottom: parent.bottom
            x: TilloraTheme.spacingXl
            width: parent.width - 2 * TilloraTheme.spacingXl
            height: footerRow.implicitHeight + 2 * TilloraTheme.spacingL
            Rectangle {
                anchors.top: parent.top
                width: parent.width
                height: 1
                color: TilloraTheme.cardBorder
            }
            // What is still due (or the change), in view whatever the columns scroll to.
            AppText {
                objectName: "footerBalance"
                anchors.left: parent.left
                anchors.right: footerRow.left
                anchors.rightMargin: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                text: (dialog.state.hasRemain ? L10n.t("Còn thiếu") : L10n.t("Tiền thối")) + ": "
                      + (dialog.state.hasRemain ? dialog.state.remainText : dialog.state.changeText)
                textStyle: TilloraTheme.TitleMedium
                color: dialog.state.hasRemain ? TilloraTheme.amberText : TilloraTheme.success
                elide: Text.ElideRight
            }
            Row {
                id: footerRow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: TilloraTheme.spacingS
                AppButton {
                    objectName: "checkoutCancelButton"
                    kind: AppButton.Plain
                    text: L10n.t("Hủy")
                    enabled: !dialog.state.busy
                    onClicked: dialog.state.leave()
                }
                AppButton {
                    objectName: "checkoutConfirmButton"
                    iconName: "check"
                    text: dialog.state.confirmText
                    busy: dialog.state.busy
                    onClicked: dialog.state.confirm()
                }
            }
        }
    }
}
