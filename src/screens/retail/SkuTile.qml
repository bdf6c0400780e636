pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One product: its picture (decoded 240 wide) or a placeholder, the name on up to two lines, the
// price and the stock line. Out of stock it is faded, carries "Hết" and takes no taps; a promotion
// shows as an amber badge.
Rectangle {
    id: tile
    required property int index
    required property string name
    required property string priceText
    required property string stockText
    required property bool outOfStock
    required property string image
    required property string promoLabel
    signal picked(int index)

    objectName: "skuTile_" + index
    radius: TilloraTheme.cardRadius
    color: TilloraTheme.surface
    border.width: TilloraTheme.cardBorderWidth
    border.color: TilloraTheme.cardBorder
    opacity: tile.outOfStock ? 0.52 : 1

    Rectangle {
        id: pictureBox
        x: TilloraTheme.spacingXs
        y: TilloraTheme.spacingXs
        width: parent.width - 2 * TilloraTheme.spacingXs
        height: 122 - TilloraTheme.spacingXs
        radius: TilloraTheme.cardRadius - 2
        color: TilloraTheme.fieldFill
        clip: true
        Image {
            id: picture
            anchors.fill: parent
            visible: status === Image.Ready
            source: tile.image
            sourceSize.width: 240
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            smooth: true
        }
        // A product box drawn with plain rectangles: drawn shapes are not clipped by the grid on every
        // renderer, and tiles scrolled under the cart pane must not show through it.
        Item {
            anchors.centerIn: parent
            visible: picture.status !== Image.Ready
            width: 34
            height: 30
            Rectangle {
                y: 8
                width: parent.width
                height: parent.height - 8
                radius: 3
                color: "transparent"
                border.width: 2
                border.color: TilloraTheme.textFaint
            }
            Rectangle {
                x: -3
                width: parent.width + 6
                height: 10
                radius: 3
                color: TilloraTheme.fieldFill
                border.width: 2
                border.color: TilloraTheme.textFaint
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 14
                width: 10
                height: 2
                color: TilloraTheme.textFaint
            }
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: pictureBox.bottom
        anchors.margins: TilloraTheme.spacingS
        spacing: 2
        AppText {
            width: parent.width
            height: 2 * implicitHeight / Math.max(1, lineCount)
            text: tile.name
            textStyle: TilloraTheme.LabelLarge
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
        }
        AppText {
            width: parent.width
            text: tile.priceText
            textStyle: TilloraTheme.LabelMedium
            color: TilloraTheme.primary
            font.weight: Font.Bold
        }
        AppText {
            objectName: "skuStock_" + tile.index
            width: parent.width
            text: tile.stockText
            textStyle: TilloraTheme.LabelSmall
            color: tile.outOfStock ? TilloraTheme.error : TilloraTheme.textMuted
            elide: Text.ElideRight
        }
    }

    Rectangle {
        objectName: "skuSoldOut_" + tile.index
        visible: tile.outOfStock
        x: TilloraTheme.spacingS
        y: TilloraTheme.spacingS
        width: soldOut.implicitWidth + 2 * TilloraTheme.spacingS
        height: soldOut.implicitHeight + 4
        radius: height / 2
        color: TilloraTheme.errorBright
        AppText {
            id: soldOut
            anchors.centerIn: parent
            text: L10n.t("Hết")
            textStyle: TilloraTheme.LabelSmall
            font.weight: Font.Bold
            color: TilloraTheme.onPrimary
        }
    }

    Rectangle {
        objectName: "skuPromo_" + tile.index
        visible: tile.promoLabel !== ""
        anchors.right: parent.right
        anchors.rightMargin: TilloraTheme.spacingS
        y: TilloraTheme.spacingS
        width: promo.implicitWidth + 2 * TilloraTheme.spacingS
        height: promo.implicitHeight + 4
        radius: height / 2
        color: TilloraTheme.stateAmber
        AppText {
            id: promo
            anchors.centerIn: parent
            text: tile.promoLabel
            textStyle: TilloraTheme.LabelSmall
            font.weight: Font.Bold
            color: TilloraTheme.onPrimary
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: !tile.outOfStock
        cursorShape: tile.outOfStock ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: tile.picked(tile.index)
    }
}
