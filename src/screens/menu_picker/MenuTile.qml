pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One pickable item: its picture fitted in the upper part (decoded 240 wide), the name on one line
// and the price. An unavailable item is faded, its picture blurred; it takes no taps and shows why.
Rectangle {
    id: tile
    required property int index
    required property string name
    required property string priceText
    required property string image
    required property bool available
    required property string reason
    signal picked(int index)

    objectName: "menuTile_" + index
    radius: TilloraTheme.cardRadius
    color: TilloraTheme.surface
    border.width: TilloraTheme.cardBorderWidth
    border.color: TilloraTheme.cardBorder

    Item {
        id: body
        anchors.fill: parent
        opacity: tile.available ? 1 : 0.45

        Rectangle {
            id: pictureBox
            x: TilloraTheme.spacingXs
            y: TilloraTheme.spacingXs
            width: parent.width - 2 * TilloraTheme.spacingXs
            height: parent.height - texts.height - 2 * TilloraTheme.spacingXs - TilloraTheme.spacingS
            radius: TilloraTheme.cardRadius - 2
            color: TilloraTheme.fieldFill
            clip: true
            Image {
                anchors.fill: parent
                visible: status === Image.Ready
                source: tile.image
                // An unavailable item's picture is decoded small and drawn blurred.
                sourceSize.width: tile.available ? 240 : 40
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                smooth: true
            }
        }

        Column {
            id: texts
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: TilloraTheme.spacingS
            spacing: 0
            AppText {
                width: parent.width
                text: tile.name
                textStyle: TilloraTheme.LabelLarge
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppText {
                width: parent.width
                text: tile.priceText
                textStyle: TilloraTheme.LabelMedium
                color: TilloraTheme.primary
                font.weight: Font.Bold
            }
        }
    }

    Rectangle {
        objectName: "menuTileReason_" + tile.index
        visible: !tile.available && tile.reason !== ""
        anchors.centerIn: parent
        width: reasonText.implicitWidth + 2 * TilloraTheme.spacingM
        height: reasonText.implicitHeight + TilloraTheme.spacingS
        radius: height / 2
        color: TilloraTheme.toastBackground
        AppText {
            id: reasonText
            anchors.centerIn: parent
            text: tile.reason
            textStyle: TilloraTheme.LabelMedium
            font.weight: Font.Bold
            color: TilloraTheme.onPrimary
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: tile.available
        hoverEnabled: true
        cursorShape: tile.available ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: tile.picked(tile.index)
    }
}
