pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One module: its icon large and its label in bold on at most two lines; a press opens it.
AppCard {
    id: tile
    property string icon
    property string label
    interactive: true

    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: TilloraTheme.spacingM
        AppText {
            objectName: "tileIcon"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.icon
            font.pixelSize: TilloraTheme.moduleGlyphSize
        }
        AppText {
            objectName: "tileLabel"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.label
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
