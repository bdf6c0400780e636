pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// One dish of the grid or of the favourites strip: its picture (or its emoji), name and price.
T.AbstractButton {
    id: card
    property string name
    property string priceText
    property string imageUrl
    property string emoji
    // The favourites' small card: two lines of name and a plus.
    property bool compact: false

    background: Rectangle {
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.cardColor
        border.width: TilloraTheme.cardBorderWidth
        border.color: card.down ? TilloraTheme.stateTeal : TilloraTheme.cardBorder
    }
    Item {
        anchors.fill: parent
        Item {
            id: picture
            x: card.compact ? TilloraTheme.spacingS : 0
            y: card.compact ? (parent.height - height) / 2 : 0
            width: card.compact ? 56 : parent.width
            height: card.compact ? 56 : parent.height - info.height
            clip: true
            Rectangle {
                anchors.fill: parent
                radius: card.compact ? 8 : TilloraTheme.cardRadius
                color: TilloraTheme.fieldFill
            }
            AppText {
                anchors.centerIn: parent
                visible: image.status !== Image.Ready
                text: card.emoji
                font.pixelSize: card.compact ? 26 : 44
            }
            Image {
                id: image
                anchors.fill: parent
                source: card.imageUrl
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: card.compact ? 112 : 380
                asynchronous: true
                smooth: false
            }
        }
        Column {
            id: info
            x: card.compact ? picture.x + picture.width + TilloraTheme.spacingS : TilloraTheme.spacingS
            y: card.compact ? (parent.height - height) / 2 : parent.height - height
            width: card.compact ? parent.width - x - 28 : parent.width - 2 * TilloraTheme.spacingS
            bottomPadding: card.compact ? 0 : TilloraTheme.spacingS
            topPadding: card.compact ? 0 : TilloraTheme.spacingXs
            AppText {
                width: parent.width
                text: card.name
                textStyle: TilloraTheme.TitleSmall
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                wrapMode: card.compact ? Text.Wrap : Text.NoWrap
                maximumLineCount: card.compact ? 2 : 1
            }
            AppText {
                text: card.priceText
                textStyle: TilloraTheme.BodyMedium
                color: TilloraTheme.stateTeal
                font.weight: Font.Bold
            }
        }
        AppIcon {
            visible: card.compact
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            name: "add"
            size: 20
            color: TilloraTheme.stateTeal
        }
    }
}
