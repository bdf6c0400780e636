pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Sales
import Tillora.Screens.Retail

// The pane of a return tab in place of the cart: the header with the bill, the bill's rows still
// returnable, and the footer: the refund method, the refund and the return button.
Rectangle {
    id: pane
    objectName: "retailReturnPane"
    required property RetailScreenState state
    // Under the products the pane is wide and low: the footer stands beside the rows.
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
            id: returnIcon
            anchors.verticalCenter: parent.verticalCenter
            name: "return"
            color: TilloraTheme.error
        }
        AppText {
            id: heading
            anchors.left: returnIcon.right
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Trả hàng")
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
        }
        AppText {
            objectName: "retailReturnBill"
            anchors.left: heading.right
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: pane.state.returnBillText
            muted: true
            elide: Text.ElideRight
        }
    }

    ListView {
        id: rows
        objectName: "retailReturnRows"
        anchors.left: parent.left
        anchors.right: pane.side ? footer.left : parent.right
        anchors.top: header.bottom
        anchors.bottom: pane.side ? parent.bottom : footer.top
        anchors.leftMargin: TilloraTheme.spacingM
        anchors.rightMargin: TilloraTheme.spacingM
        anchors.topMargin: TilloraTheme.spacingXs
        anchors.bottomMargin: TilloraTheme.spacingS
        clip: true
        spacing: TilloraTheme.spacingXs
        model: pane.state.returnRows
        delegate: RetailReturnRow {
            required property int index
            width: rows.width
            state: pane.state
            entry: index
        }
    }

    Column {
        id: footer
        objectName: "retailReturnFooter"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: pane.side ? TilloraTheme.spacingS : TilloraTheme.spacingM
        anchors.rightMargin: TilloraTheme.spacingM
        width: pane.footerWidth
        spacing: TilloraTheme.spacingXs

        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
        Item {
            width: parent.width
            height: methodBox.implicitHeight
            AppText {
                id: methodLabel
                anchors.left: parent.left
                anchors.leftMargin: TilloraTheme.spacingXs
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("Hoàn qua") + ":"
                textStyle: TilloraTheme.LabelLarge
                muted: true
            }
            RefundMethodBox {
                id: methodBox
                objectName: "retailRefundMethod"
                anchors.left: methodLabel.right
                anchors.leftMargin: TilloraTheme.spacingS
                anchors.right: parent.right
                rows: pane.state.refundMethods
                onChosen: (row) => pane.state.chooseRefundMethod(row)
            }
            // Kept after a choice in the box (which would break a plain binding): another return tab
            // shows its own method.
            Binding {
                target: methodBox
                property: "currentIndex"
                value: pane.state.refundMethodIndex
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
                text: L10n.t("TIỀN HOÀN")
                textStyle: TilloraTheme.TitleMedium
                font.weight: Font.Bold
            }
            AppText {
                id: totalValue
                objectName: "retailReturnTotal"
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingXs
                text: pane.state.returnTotalText
                textStyle: TilloraTheme.TitleLarge
                font.weight: Font.Bold
                color: TilloraTheme.error
            }
        }
        AppButton {
            objectName: "retailReturnButton"
            width: parent.width
            danger: true
            iconName: "return"
            text: pane.state.returnButtonText
            busy: pane.state.returning
            enabled: pane.state.canSubmitReturn
            onClicked: pane.state.submitReturn()
        }
    }
}
