pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Retail

// One plain line of the cart, kept low so that several lines show beside the footer: the name and
// amount; one row of controls (gift button, minus, quantity, plus, the price chip, the lot drop-down
// when it fits there, the note and remove buttons); the lot drop-down on a row of its own when the
// line is too narrow for it; the promotion hint; the note.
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

    readonly property real pad: TilloraTheme.spacingXs + 2
    // The press of a 28 px button reaches 8 px around it: small buttons stand that far from the next.
    readonly property real reach: (TilloraTheme.touchTarget - 28) / 2
    readonly property bool hasLots: lotOptions.length > 0
    // Room left in the controls' row for the lot drop-down (or the "FEFO tự động" text).
    readonly property real lotRoom: controls.width - (gift.visible ? gift.width + 2 * reach : 0) - 3 * 28
                                    - 2 * TilloraTheme.spacingS - priceChip.width - 28 - 2 * reach - 28
                                    - TilloraTheme.spacingS
    readonly property bool lotInline: !hasLots || lotRoom >= 130

    implicitHeight: column.implicitHeight + 2 * pad
    radius: TilloraTheme.fieldRadius
    color: TilloraTheme.fieldFill

    Column {
        id: column
        x: TilloraTheme.spacingS
        y: row.pad
        width: row.width - 2 * TilloraTheme.spacingS
        spacing: 2

        Item {
            width: parent.width
            height: nameText.implicitHeight
            AppText {
                id: nameText
                objectName: "cartLineName_" + row.entry
                anchors.left: parent.left
                anchors.right: amount.left
                anchors.rightMargin: TilloraTheme.spacingS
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
                text: row.amountText
                textStyle: TilloraTheme.LabelLarge
                color: TilloraTheme.primary
                font.weight: Font.Bold
            }
        }

        // Every press here is 28 px drawn and takes a finger's 44 around it; nothing pressable above
        // or below within that reach.
        Item {
            id: controls
            width: parent.width
            height: 28

            // The line's product promotions: amber when one is chosen.
            Rectangle {
                id: gift
                objectName: "cartLineGift_" + row.entry
                visible: row.canPickVoucher
                anchors.verticalCenter: parent.verticalCenter
                width: 28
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
                    anchors.margins: -row.reach
                    onClicked: row.state.pickLineVoucher(row.line)
                }
            }
            RetailStepButton {
                id: minus
                objectName: "cartLineMinus_" + row.entry
                x: gift.visible ? gift.width + 2 * row.reach : 0
                anchors.verticalCenter: parent.verticalCenter
                iconName: "minus"
                onTapped: row.state.changeQty(row.line, -1)
            }
            AppText {
                id: qtyText
                objectName: "cartLineQty_" + row.entry
                anchors.left: minus.right
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                horizontalAlignment: Text.AlignHCenter
                text: row.qty
                textStyle: TilloraTheme.LabelLarge
                font.weight: Font.Bold
            }
            RetailStepButton {
                id: plus
                objectName: "cartLinePlus_" + row.entry
                anchors.left: qtyText.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "add"
                onTapped: row.state.changeQty(row.line, 1)
            }
            // The price chip: an override shows the list price struck through and a teal mark.
            Rectangle {
                id: priceChip
                objectName: "cartLinePrice_" + row.entry
                anchors.left: plus.right
                anchors.leftMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                height: 28
                width: Math.min(priceRow.implicitWidth + 2 * TilloraTheme.spacingS,
                                Math.max(80, controls.width - minus.x - 3 * 28 - 2 * TilloraTheme.spacingS - 2 * 28 - 2 * row.reach))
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
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.listPriceText
                        textStyle: TilloraTheme.LabelSmall
                        font.strikeout: true
                        muted: true
                    }
                    AppText {
                        objectName: "cartLinePriceText_" + row.entry
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.priceText
                        textStyle: TilloraTheme.LabelMedium
                        font.weight: row.hasOverride ? Font.Bold : Font.Normal
                        color: row.hasOverride ? TilloraTheme.stateTeal : TilloraTheme.text
                    }
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "edit"
                        size: 14
                        color: row.hasOverride ? TilloraTheme.stateTeal : TilloraTheme.textMuted
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.topMargin: -row.reach
                    anchors.bottomMargin: -row.reach
                    onClicked: row.state.editLinePrice(row.line)
                }
            }
            RetailLotBox {
                objectName: "cartLineLot_" + row.entry
                visible: row.hasLots && row.lotInline
                anchors.left: priceChip.right
                anchors.leftMargin: TilloraTheme.spacingS
                anchors.right: noteButton.left
                anchors.rightMargin: row.reach
                anchors.verticalCenter: parent.verticalCenter
                options: row.lotOptions
                currentIndex: row.lotIndex
                onLotChosen: lotId => row.state.changeLot(row.line, lotId)
            }
            AppText {
                visible: !row.hasLots
                anchors.left: priceChip.right
                anchors.leftMargin: TilloraTheme.spacingS
                anchors.right: noteButton.left
                anchors.rightMargin: row.reach
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("FEFO tự động")
                textStyle: TilloraTheme.LabelSmall
                muted: true
                elide: Text.ElideRight
            }
            AppIconButton {
                id: noteButton
                objectName: "cartLineNoteButton_" + row.entry
                anchors.right: removeButton.left
                anchors.rightMargin: 2 * row.reach
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                fingerReach: true
                iconName: "document"
                iconColor: row.note !== "" ? TilloraTheme.stateTeal : TilloraTheme.textMuted
                toolTip: L10n.t("Ghi chú dòng")
                onClicked: row.state.editLineNote(row.line)
            }
            AppIconButton {
                id: removeButton
                objectName: "cartLineRemove_" + row.entry
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                fingerReach: true
                iconName: "close"
                iconColor: TilloraTheme.error
                onClicked: row.state.removeLine(row.line)
            }
        }

        // Too narrow beside the controls: the lot drop-down takes a row of its own, clear of the
        // buttons' reach.
        Item {
            visible: row.hasLots && !row.lotInline
            width: 1
            height: row.reach - 2
        }
        RetailLotBox {
            objectName: "cartLineLotBelow_" + row.entry
            visible: row.hasLots && !row.lotInline
            width: parent.width
            options: row.lotOptions
            currentIndex: row.lotIndex
            onLotChosen: lotId => row.state.changeLot(row.line, lotId)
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
