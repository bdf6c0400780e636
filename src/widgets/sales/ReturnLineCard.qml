pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One returnable line: its name, what was sold and returned, the quantity to return with its
// steppers and, for stock items, whether the goods go back into stock or are written off.
AppCard {
    id: card
    required property string name
    required property string summary
    required property int quantity
    required property bool canDecrease
    required property bool canIncrease
    required property bool hasStockItem
    required property bool damaged
    property bool editable: true
    // Names the card's controls for tests: "increaseButton_0" ...
    property int row: -1
    signal decreased()
    signal increased()
    signal dispositionChosen(string disposition)

    padding: TilloraTheme.spacingM
    implicitHeight: content.implicitHeight + 2 * padding

    Column {
        id: content
        width: parent.width
        spacing: TilloraTheme.spacingXs

        AppText {
            width: parent.width
            text: card.name
            textStyle: TilloraTheme.TitleSmall
            wrapMode: Text.Wrap
        }
        AppText {
            width: parent.width
            text: card.summary
            textStyle: TilloraTheme.BodySmall
            muted: true
            wrapMode: Text.Wrap
        }
        Flow {
            width: parent.width
            spacing: TilloraTheme.spacingS

            Row {
                spacing: TilloraTheme.spacingXs
                AppIconButton {
                    objectName: "decreaseButton_" + card.row
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "minus"
                    toolTip: L10n.t("Bớt")
                    enabled: card.editable && card.canDecrease
                    onClicked: card.decreased()
                }
                AppText {
                    objectName: "quantityText_" + card.row
                    anchors.verticalCenter: parent.verticalCenter
                    width: TilloraTheme.iconButtonSize
                    horizontalAlignment: Text.AlignHCenter
                    text: card.quantity
                    textStyle: TilloraTheme.TitleMedium
                }
                AppIconButton {
                    objectName: "increaseButton_" + card.row
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "add"
                    toolTip: L10n.t("Thêm")
                    enabled: card.editable && card.canIncrease
                    onClicked: card.increased()
                }
            }

            Row {
                visible: card.hasStockItem
                spacing: TilloraTheme.spacingXs
                AppButton {
                    objectName: "restockButton_" + card.row
                    kind: card.damaged ? AppButton.Outlined : AppButton.Filled
                    text: L10n.t("Nhập kho")
                    enabled: card.editable
                    onClicked: card.dispositionChosen("restock")
                }
                AppButton {
                    objectName: "damagedButton_" + card.row
                    kind: card.damaged ? AppButton.Filled : AppButton.Outlined
                    danger: card.damaged
                    text: L10n.t("Hàng hỏng")
                    enabled: card.editable
                    onClicked: card.dispositionChosen("damaged")
                }
            }
        }
    }
}
