pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A channel's logo in a white bordered square, its emoji when the bundle has no image for it.
Rectangle {
    id: box
    property string logo
    property string emoji
    property int logoSize: 24
    property int emojiSize: 18

    color: TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder
    AspectSafeThumbnail {
        anchors.centerIn: parent
        visible: box.logo !== ""
        width: box.logoSize
        height: box.logoSize
        source: box.logo
    }
    AppText {
        anchors.centerIn: parent
        visible: box.logo === ""
        text: box.emoji
        font.pixelSize: box.emojiSize
    }
}
