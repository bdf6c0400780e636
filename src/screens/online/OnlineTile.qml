pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// A bucket of the overview: a white card 220 wide with the icon on its tint, the count large in the
// bucket's colour and the label under it (two lines at most). A tap emits `tapped`.
Rectangle {
    id: tile
    required property string label
    required property string count
    required property color tone
    required property string icon
    signal tapped()

    width: 220
    height: Math.max(74, labels.implicitHeight + 28)
    radius: 14
    color: TilloraTheme.surface
    border.color: TilloraTheme.cardBorder
    border.width: 1

    Rectangle {
        id: square
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 42
        height: 42
        radius: 10
        color: Qt.rgba(tile.tone.r, tile.tone.g, tile.tone.b, 0.12)
        OnlineIcon {
            anchors.centerIn: parent
            name: tile.icon
            size: 22
            color: tile.tone
        }
    }
    Column {
        id: labels
        anchors.left: square.right
        anchors.leftMargin: TilloraTheme.spacingM
        anchors.right: parent.right
        anchors.rightMargin: TilloraTheme.spacingM
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        AppText {
            objectName: "onlineTileCount"
            text: tile.count
            color: tile.tone
            font.pixelSize: TilloraTheme.titleLarge
            font.weight: Font.Black
        }
        AppText {
            objectName: "onlineTileLabel"
            width: parent.width
            text: tile.label
            muted: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    TapHandler {
        onTapped: tile.tapped()
    }
}
