pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Retail

// One plain line of the cart: gift button, name and amount; the lot drop-down; the promotion hint;
// minus, quantity, plus, the price chip, the note and remove buttons; the note.
Rectangle {
    id: row
    required property RetailScreenState state
    required property int entry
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

    implicitHeight: column.implicitHeight + 2 * TilloraTheme.spacingS
    radius: TilloraTheme.fieldRadius
    color: TilloraTheme.fieldFill

    Column {
        id: column
        x: TilloraTheme.spacingS
        y: TilloraTheme.spacingS
        width: row.width - 2 * TilloraTheme.spacingS
        spacing: TilloraTheme.spacingXs

        Item {
            width: parent.width
            height: Math.max(nameText.implicitHeight, 28)
            // The line's product promotions: amber when one is chosen.
            Rectangle {
                id: giftButton
                objectName: "cartLineGift_" + row.entry
                visible: row.canPickVoucher
                width: visible ? 28 : 0
                height: 28
                radius: 6
                color: row.hasVoucher ? TilloraTheme.stateAmber : TilloraTheme.surface
                border.width: 1
                border.color: TilloraTheme.stateAmber
                AppIcon {
                    anchors.centerIn: parent
                    name: "gift"
                    size: 16
                    color: row.hasVoucher ? TilloraTheme.onPrimary : TilloraTheme.stateAmber
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: (giftButton.height - TilloraTheme.touchTarget) / 2
                    onClicked: row.state.pickLineVoucher(row.line)
                }
            }
            AppText {
                id: nameText
                objectName: "cartLineName_" + row.entry
                anchors.left: giftButton.right
                anchors.leftMargin: giftButton.visible ? TilloraTheme.spacingS : 0
                anchors.right: amount.left
                anchors.rightMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                text: row.name
                textStyle: TilloraTheme.LabelLarge
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            AppText {
                id: amount
                objectName: "cartLineAmount_" + row.entry
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: row.amountText
                textStyle: TilloraTheme.LabelLarge
                color: TilloraTheme.primary
                font.weight: Font.Bold
            }
        }

        RetailLotBox {
            objectName: "cartLineLot_" + row.entry
            visible: row.lotOptions.length > 0
            width: parent.width
            options: row.lotOptions
            currentIndex: row.lotIndex
            onLotChosen: lotId => row.state.changeLot(row.line, lotId)
        }
        AppText {
            visible: row.lotOptions.length === 0
            text: L10n.t("FEFO tự động")
            textStyle: TilloraTheme.LabelSmall
            muted: true
        }

        AppText {
            objectName: "cartLinePromo_" + row.entry
            visible: row.promoText !== ""
            width: parent.width
            text: row.promoText
            textStyle: TilloraTheme.LabelMedium
            color: TilloraTheme.amberText
            elide: Text.ElideRight
        }

        Row {
            id: controls
            width: parent.width
            spacing: TilloraTheme.spacingXs
            RetailStepButton {
                objectName: "cartLineMinus_" + row.entry
                iconName: "minus"
                onTapped: row.state.changeQty(row.line, -1)
            }
            AppText {
                objectName: "cartLineQty_" + row.entry
                width: 32
                height: 28
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: row.qty
                textStyle: TilloraTheme.LabelLarge
                font.weight: Font.Bold
            }
            RetailStepButton {
                objectName: "cartLinePlus_" + row.entry
                iconName: "add"
                onTapped: row.state.changeQty(row.line, 1)
            }
            Item {
                width: TilloraTheme.spacingXs
                height: 1
            }
            // The price chip: an override shows the list price struck through and a teal mark.
            Rectangle {
                id: priceChip
                objectName: "cartLinePrice_" + row.entry
                height: 28
                width: Math.min(priceRow.implicitWidth + 2 * TilloraTheme.spacingS,
                                controls.width - 3 * 28 - 32 - 8 * TilloraTheme.spacingXs - reachGap.width - 2 * 28)
                radius: 14
                color: row.hasOverride ? Qt.tint(TilloraTheme.surface, Qt.alpha(TilloraTheme.stateTeal, 0.12)) : TilloraTheme.surface
                border.width: 1
                border.color: row.hasOverride ? TilloraTheme.stateTeal : TilloraTheme.cardBorder
                clip: true
                Row {
                    id: priceRow
                    x: TilloraTheme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: TilloraTheme.spacingXs
                    AppText {
                        objectName: "cartLineListPrice_" + row.entry
                        visible: row.hasOverride
                        text: row.listPriceText
                        textStyle: TilloraTheme.LabelSmall
                        font.strikeout: true
                        muted: true
                    }
                    AppText {
                        objectName: "cartLinePriceText_" + row.entry
                        text: row.priceText
                        textStyle: TilloraTheme.LabelMedium
                        font.weight: row.hasOverride ? Font.Bold : Font.Normal
                        color: row.hasOverride ? TilloraTheme.stateTeal : TilloraTheme.text
                    }
                    AppIcon {
                        name: "edit"
                        size: 14
                        color: row.hasOverride ? TilloraTheme.stateTeal : TilloraTheme.textMuted
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.topMargin: (priceChip.height - TilloraTheme.touchTarget) / 2
                    anchors.bottomMargin: anchors.topMargin
                    onClicked: row.state.editLinePrice(row.line)
                }
            }
            // The note and remove buttons take a finger's press around them: far enough apart (and
            // from the chip) that neither reaches into the other.
            Item {
                width: 0
                height: 1
            }
            AppIconButton {
                objectName: "cartLineNoteButton_" + row.entry
                width: 28
                height: 28
                fingerReach: true
                iconName: "document"
                iconColor: row.note !== "" ? TilloraTheme.stateTeal : TilloraTheme.textMuted
                toolTip: L10n.t("Ghi chú dòng")
                onClicked: row.state.editLineNote(row.line)
            }
            Item {
                id: reachGap
                width: TilloraTheme.spacingS
                height: 1
            }
            AppIconButton {
                objectName: "cartLineRemove_" + row.entry
                width: 28
                height: 28
                fingerReach: true
                iconName: "close"
                iconColor: TilloraTheme.error
                onClicked: row.state.removeLine(row.line)
            }
        }

        AppText {
            objectName: "cartLineNote_" + row.entry
            visible: row.note !== ""
            width: parent.width
            text: L10n.t("Ghi chú") + ": " + row.note
            textStyle: TilloraTheme.LabelMedium
            font.italic: true
            wrapMode: Text.Wrap
        }
    }
}
