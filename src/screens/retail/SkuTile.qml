pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Screens.Retail

// One cell of the product grid, made and reused by the grid itself: the picture (decoded 240 wide)
// or a placeholder, the name on up to two lines, the price and the stock line. Out of stock it is
// faded, carries "Hết" and takes no taps; a promotion shows as an amber badge. Kept cheap, as the
// grid makes and reuses many while it scrolls: every text comes ready from the model or the grid,
// and the texts are plain Text items whose bindings compile (no theme call per text). The texts
// are the base item's (sku_tile_item.h), filled from the model's roles.
SkuTileItem {
    id: cell
    // The tile's row in the tiles; -1 for an empty cell after the last one.
    required property int tileIndex
    required property bool outOfStock
    property real tileWidth: 160
    property real tileHeight: 206
    property real gap: 10
    // Two lines of the name's font, measured once for the grid.
    property real nameHeight: 40
    // "Hết", translated once for the grid.
    property string soldOutText
    signal picked(int index)

    // The grid keeps spare tiles (culled, not hidden) to reuse: they answer to no name meanwhile.
    property bool pooled: false
    TableView.onPooled: pooled = true
    TableView.onReused: pooled = false

    objectName: pooled || tileIndex < 0 ? "" : "skuTile_" + tileIndex
    visible: tileIndex >= 0

    Rectangle {
        id: card
        width: Math.min(cell.tileWidth, cell.width - cell.gap)
        height: cell.tileHeight
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.surface
        border.width: TilloraTheme.cardBorderWidth
        border.color: TilloraTheme.cardBorder
        opacity: cell.outOfStock ? 0.52 : 1

        Rectangle {
            id: pictureBox
            x: TilloraTheme.spacingXs
            y: TilloraTheme.spacingXs
            width: card.width - 2 * TilloraTheme.spacingXs
            height: 122 - TilloraTheme.spacingXs
            radius: TilloraTheme.cardRadius - 2
            color: TilloraTheme.fieldFill
            // Not clipped: the picture keeps its aspect inside the box, and a clip costs every frame.
            Image {
                id: picture
                anchors.fill: parent
                visible: status === Image.Ready
                source: cell.image
                sourceSize.width: 240
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                smooth: true
            }
        }

        Text {
            id: nameText
            x: TilloraTheme.spacingS
            y: pictureBox.y + pictureBox.height + TilloraTheme.spacingS
            width: card.width - 2 * TilloraTheme.spacingS
            // Two lines' room whatever the name's length, so the price stands at the same place; a
            // fixed height, as one read from the text's lines would lay the new name out again.
            height: cell.nameHeight
            text: cell.name
            font.family: TilloraTheme.fontFamily
            font.pixelSize: TilloraTheme.labelLarge
            font.weight: Font.DemiBold
            color: TilloraTheme.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
        }
        Text {
            id: priceLine
            x: TilloraTheme.spacingS
            y: nameText.y + nameText.height + 2
            width: nameText.width
            text: cell.priceText
            font.family: TilloraTheme.fontFamily
            font.pixelSize: TilloraTheme.labelMedium
            font.weight: Font.Bold
            color: TilloraTheme.primary
            textFormat: Text.PlainText
        }
        Text {
            x: TilloraTheme.spacingS
            y: priceLine.y + priceLine.height + 2
            width: nameText.width
            text: cell.stockText
            font.family: TilloraTheme.fontFamily
            font.pixelSize: TilloraTheme.labelSmall
            font.weight: Font.DemiBold
            color: cell.outOfStock ? TilloraTheme.error : TilloraTheme.textMuted
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }

        Rectangle {
            visible: cell.outOfStock
            x: TilloraTheme.spacingS
            y: TilloraTheme.spacingS
            width: soldOut.implicitWidth + 2 * TilloraTheme.spacingS
            height: soldOut.implicitHeight + 4
            radius: height / 2
            color: TilloraTheme.errorBright
            Text {
                id: soldOut
                anchors.centerIn: parent
                text: cell.soldOutText
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.labelSmall
                font.weight: Font.Bold
                color: TilloraTheme.onPrimary
                textFormat: Text.PlainText
            }
        }

        Rectangle {
            visible: cell.promoLabel !== ""
            x: card.width - width - TilloraTheme.spacingS
            y: TilloraTheme.spacingS
            width: promo.implicitWidth + 2 * TilloraTheme.spacingS
            height: promo.implicitHeight + 4
            radius: height / 2
            color: TilloraTheme.stateAmber
            Text {
                id: promo
                anchors.centerIn: parent
                text: cell.promoLabel
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.labelSmall
                font.weight: Font.Bold
                color: TilloraTheme.onPrimary
                textFormat: Text.PlainText
            }
        }

        MouseArea {
            anchors.fill: parent
            enabled: !cell.outOfStock
            cursorShape: cell.outOfStock ? Qt.ArrowCursor : Qt.PointingHandCursor
            onClicked: cell.picked(cell.tileIndex)
        }
    }

    // The product box (sku_tile_item.h): one shared picture rather than a rectangle per line. Beside
    // the card rather than in it: the picture is faded shape by shape as the card's opacity fades
    // the card's own shapes, so that opacity is not applied twice.
    SkuTilePlaceholder {
        // On whole pixels, as an item centred by anchors is.
        x: card.x + pictureBox.x + Math.round((pictureBox.width - width) / 2)
        y: card.y + pictureBox.y + Math.round((pictureBox.height - height) / 2)
        visible: picture.status !== Image.Ready
        shapeOpacity: card.opacity
    }
}
