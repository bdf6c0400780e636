pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Retail

// One row of a return tab: the picture, the name, the code and list price, the promotion with the
// refund of one unit, what was sold and returned, the quantity steps and, for stock items, back into
// stock or damaged.
Rectangle {
    id: row
    required property RetailScreenState state
    required property int entry
    required property string name
    required property string priceText
    required property string promoText
    required property string countText
    required property int qty
    required property bool canDecrease
    required property bool canIncrease
    required property bool hasSku
    required property bool damaged
    required property string image

    implicitHeight: content.implicitHeight + 2 * TilloraTheme.spacingS
    radius: TilloraTheme.cardRadius
    color: TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder

    Rectangle {
        id: pictureBox
        x: TilloraTheme.spacingS
        y: TilloraTheme.spacingS
        width: 40
        height: 40
        radius: 6
        color: TilloraTheme.surface
        border.width: 1
        border.color: TilloraTheme.cardBorder
        clip: true
        Image {
            id: picture
            anchors.fill: parent
            source: row.image
            visible: status === Image.Ready
            sourceSize.width: 80
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        AppIcon {
            anchors.centerIn: parent
            visible: picture.status !== Image.Ready
            name: "image"
            size: 20
            color: TilloraTheme.textFaint
        }
    }

    Column {
        id: content
        anchors.left: pictureBox.right
        anchors.leftMargin: TilloraTheme.spacingS
        anchors.right: parent.right
        anchors.rightMargin: TilloraTheme.spacingS
        y: TilloraTheme.spacingS
        spacing: 2

        AppText {
            width: parent.width
            text: row.name
            textStyle: TilloraTheme.TitleSmall
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        AppText {
            width: parent.width
            text: row.priceText
            textStyle: TilloraTheme.BodySmall
            muted: true
            elide: Text.ElideRight
        }
        AppText {
            objectName: "returnPromo_" + row.entry
            width: parent.width
            visible: row.promoText !== ""
            text: row.promoText
            textStyle: TilloraTheme.BodySmall
            color: TilloraTheme.stateTeal
            wrapMode: Text.Wrap
        }
        AppText {
            objectName: "returnCount_" + row.entry
            width: parent.width
            text: row.countText
            textStyle: TilloraTheme.BodySmall
            muted: true
            wrapMode: Text.Wrap
        }
        Flow {
            width: parent.width
            spacing: TilloraTheme.spacingS
            topPadding: TilloraTheme.spacingXs

            Row {
                spacing: TilloraTheme.spacingXs
                RetailStepButton {
                    objectName: "returnMinus_" + row.entry
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "minus"
                    opacity: row.canDecrease ? 1 : 0.4
                    onTapped: if (row.canDecrease) row.state.stepReturnQty(row.entry, -1)
                }
                AppText {
                    objectName: "returnQty_" + row.entry
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    horizontalAlignment: Text.AlignHCenter
                    text: row.qty
                    textStyle: TilloraTheme.TitleMedium
                    font.weight: Font.Bold
                }
                RetailStepButton {
                    objectName: "returnPlus_" + row.entry
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "add"
                    opacity: row.canIncrease ? 1 : 0.4
                    onTapped: if (row.canIncrease) row.state.stepReturnQty(row.entry, 1)
                }
            }

            Row {
                visible: row.hasSku
                spacing: TilloraTheme.spacingXs
                AppButton {
                    objectName: "returnRestock_" + row.entry
                    kind: row.damaged ? AppButton.Outlined : AppButton.Filled
                    text: L10n.t("Nhập kho")
                    onClicked: row.state.setReturnDisposition(row.entry, "restock")
                }
                AppButton {
                    objectName: "returnDamaged_" + row.entry
                    kind: row.damaged ? AppButton.Filled : AppButton.Outlined
                    danger: row.damaged
                    text: L10n.t("Hàng hỏng")
                    onClicked: row.state.setReturnDisposition(row.entry, "damaged")
                }
            }
        }
    }
}
