pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Retail

// One combo in the cart: its title and amount, its members, the price per combo with the count
// steps and the remove button. A tap opens the combo picker again.
Rectangle {
    id: card
    required property RetailScreenState state
    required property int entry
    required property string comboId
    required property string comboTitle
    required property string comboMembers
    required property string comboPerText
    required property int comboCount
    required property string amountText

    implicitHeight: column.implicitHeight + 2 * (TilloraTheme.spacingXs + 2)
    radius: TilloraTheme.fieldRadius
    color: Qt.tint(TilloraTheme.surface, Qt.alpha(TilloraTheme.stateAmber, 0.08))
    border.width: 1
    border.color: TilloraTheme.stateAmber

    MouseArea {
        anchors.fill: parent
        onClicked: card.state.editCombo(card.comboId)
    }

    Column {
        id: column
        x: TilloraTheme.spacingS
        y: TilloraTheme.spacingXs + 2
        width: card.width - 2 * TilloraTheme.spacingS
        spacing: 2
        Item {
            width: parent.width
            height: titleText.implicitHeight
            AppIcon {
                id: giftIcon
                anchors.verticalCenter: parent.verticalCenter
                name: "gift"
                size: 16
                color: TilloraTheme.amberText
            }
            AppText {
                id: titleText
                objectName: "comboTitle_" + card.entry
                anchors.left: giftIcon.right
                anchors.leftMargin: TilloraTheme.spacingXs
                anchors.right: amount.left
                anchors.rightMargin: TilloraTheme.spacingS
                text: card.comboTitle
                textStyle: TilloraTheme.LabelLarge
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            AppText {
                id: amount
                objectName: "comboAmount_" + card.entry
                anchors.right: parent.right
                text: card.amountText
                textStyle: TilloraTheme.LabelLarge
                color: TilloraTheme.primary
                font.weight: Font.Bold
            }
        }
        AppText {
            objectName: "comboMembers_" + card.entry
            width: parent.width
            text: card.comboMembers
            textStyle: TilloraTheme.LabelMedium
            muted: true
            wrapMode: Text.Wrap
        }
        Row {
            spacing: TilloraTheme.spacingXs
            AppText {
                height: 28
                verticalAlignment: Text.AlignVCenter
                text: card.comboPerText
                textStyle: TilloraTheme.LabelMedium
                color: TilloraTheme.amberText
            }
            Item {
                width: TilloraTheme.spacingS
                height: 1
            }
            RetailStepButton {
                objectName: "comboMinus_" + card.entry
                iconName: "minus"
                onTapped: card.state.changeComboCount(card.comboId, -1)
            }
            AppText {
                objectName: "comboCount_" + card.entry
                width: 32
                height: 28
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: card.comboCount
                textStyle: TilloraTheme.LabelLarge
                font.weight: Font.Bold
            }
            RetailStepButton {
                objectName: "comboPlus_" + card.entry
                iconName: "add"
                onTapped: card.state.changeComboCount(card.comboId, 1)
            }
            // Clear of the plus step's reach: the remove takes a finger's press around it too.
            Item {
                width: TilloraTheme.spacingS
                height: 1
            }
            AppIconButton {
                objectName: "comboRemove_" + card.entry
                width: 28
                height: 28
                fingerReach: true
                iconName: "close"
                iconColor: TilloraTheme.error
                toolTip: L10n.t("Xóa combo")
                onClicked: card.state.removeCombo(card.comboId)
            }
        }
    }
}
