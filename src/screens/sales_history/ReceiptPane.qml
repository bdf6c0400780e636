pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.SalesHistory

// The selected bill's receipt: header with number, badges, copy and reprint; the transfer references;
// the closed-shift notice; the after-sale actions; the receipt as paper or as a card.
Item {
    id: pane
    required property SalesHistoryDialogState state

    Column {
        id: top
        width: pane.width
        spacing: TilloraTheme.spacingM

        Item {
            width: parent.width
            height: Math.max(headerLeft.implicitHeight, headerButtons.implicitHeight)
            Flow {
                id: headerLeft
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - headerButtons.width - TilloraTheme.spacingM
                spacing: TilloraTheme.spacingS
                Text {
                    objectName: "receiptNumber"
                    text: pane.state.headerNumber
                    font.family: TilloraTheme.monoFontFamily
                    font.pixelSize: TilloraTheme.font(TilloraTheme.TitleMedium).pixelSize
                    font.weight: Font.Bold
                    color: TilloraTheme.stateTeal
                    textFormat: Text.PlainText
                }
                Badge {
                    objectName: "receiptStatusBadge"
                    text: pane.state.statusLabel
                    tone: pane.state.statusVoid ? "red" : "green"
                }
                Badge {
                    objectName: "receiptLockedBadge"
                    visible: pane.state.locked
                    text: L10n.t("Đã kết ca")
                    tone: "slate"
                }
                Badge {
                    objectName: "receiptInvoicedBadge"
                    visible: pane.state.invoiced
                    text: L10n.t("Đã xuất HĐĐT")
                    tone: "teal"
                }
            }
            Row {
                id: headerButtons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: TilloraTheme.spacingS
                AppButton {
                    objectName: "copyReceiptButton"
                    kind: AppButton.Outlined
                    iconName: "document"
                    text: "Copy"
                    onClicked: pane.state.copyReceipt()
                }
                AppButton {
                    objectName: "reprintButton"
                    iconName: "print"
                    text: L10n.t("In lại")
                    busy: pane.state.printing
                    onClicked: pane.state.printReceipt()
                }
            }
        }

        // Bank-transfer references to reconcile.
        Rectangle {
            width: parent.width
            visible: pane.state.references.length > 0
            height: refs.implicitHeight + 2 * TilloraTheme.spacingS
            radius: TilloraTheme.cardRadius
            color: Qt.alpha(TilloraTheme.stateTeal, 0.08)
            Flow {
                id: refs
                x: TilloraTheme.spacingM
                y: TilloraTheme.spacingS
                width: parent.width - 2 * TilloraTheme.spacingM
                spacing: TilloraTheme.spacingL
                Repeater {
                    model: pane.state.references
                    delegate: Row {
                        id: reference
                        required property string modelData
                        required property int index
                        spacing: TilloraTheme.spacingXs
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: L10n.t("Mã đối soát CK:")
                            textStyle: TilloraTheme.BodySmall
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: reference.modelData
                            font.family: TilloraTheme.monoFontFamily
                            font.pixelSize: TilloraTheme.font(TilloraTheme.BodySmall).pixelSize
                            font.weight: Font.Bold
                            color: TilloraTheme.text
                            textFormat: Text.PlainText
                        }
                        AppIconButton {
                            objectName: "copyReference_" + reference.index
                            fingerReach: true
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: "document"
                            toolTip: "Copy"
                            onClicked: pane.state.copyReference(reference.modelData)
                        }
                    }
                }
            }
        }

        Rectangle {
            objectName: "lockedNotice"
            width: parent.width
            visible: pane.state.locked
            height: lockedText.implicitHeight + 2 * TilloraTheme.spacingS
            radius: TilloraTheme.cardRadius
            color: TilloraTheme.pillMutedFill
            AppText {
                id: lockedText
                x: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 2 * TilloraTheme.spacingM
                text: L10n.t("Bill đã kết ca. Các thao tác thay đổi sau bán cần PIN Quản lý/Admin.")
                textStyle: TilloraTheme.BodySmall
                wrapMode: Text.Wrap
            }
        }

        Flow {
            objectName: "actionBar"
            width: parent.width
            visible: pane.state.hasLookup || pane.state.canIssueInvoice || pane.state.canRefund
            spacing: TilloraTheme.spacingS
            AppButton {
                objectName: "lookupButton"
                visible: pane.state.hasLookup
                kind: AppButton.Outlined
                iconName: "search"
                text: L10n.t("Tra cứu HĐĐT")
                onClicked: pane.state.openLookup()
            }
            AppButton {
                objectName: "vatInvoiceButton"
                visible: pane.state.canIssueInvoice
                kind: AppButton.Outlined
                iconName: "receipt"
                text: L10n.t("Xuất hóa đơn VAT")
                onClicked: pane.state.issueInvoice()
            }
            AppButton {
                objectName: "refundButton"
                visible: pane.state.canRefund
                kind: AppButton.Outlined
                danger: true
                iconName: "back"
                text: L10n.t("Trả hàng")
                enabled: !pane.state.refunding
                onClicked: pane.state.refund()
            }
        }
    }

    // The receipt itself, centred on grey.
    Rectangle {
        y: top.height + TilloraTheme.spacingM
        width: pane.width
        height: pane.height - y
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.pageBackground
        clip: true

        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.margins: TilloraTheme.spacingL
            contentHeight: receiptBody.height
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            Item {
                id: receiptBody
                width: scroller.width
                height: pane.state.showPaper ? paper.implicitHeight : receiptCard.implicitHeight
                ReceiptPaper {
                    id: paper
                    objectName: "receiptPaper"
                    visible: pane.state.showPaper
                    width: Math.min(620, receiptBody.width)
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: pane.state.receiptText
                }
                ReceiptCard {
                    id: receiptCard
                    visible: !pane.state.showPaper
                    width: Math.min(620, receiptBody.width)
                    anchors.horizontalCenter: parent.horizontalCenter
                    card: pane.state.card
                }
            }
        }
    }
}
