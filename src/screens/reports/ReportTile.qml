pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One report of the side list: its label in bold, tinted and in the accent colour when chosen.
Rectangle {
    id: tile
    property string label
    property bool selected: false
    signal tapped()

    implicitHeight: Math.max(TilloraTheme.touchTarget, labelText.implicitHeight + 2 * TilloraTheme.spacingS)
    radius: 8
    color: selected ? TilloraTheme.primaryContainer : tap.containsMouse ? TilloraTheme.hoverTint : "transparent"

    AppText {
        id: labelText
        anchors.verticalCenter: parent.verticalCenter
        x: TilloraTheme.spacingM
        width: parent.width - 2 * TilloraTheme.spacingM
        text: tile.label
        font.weight: Font.Bold
        color: tile.selected ? TilloraTheme.primary : TilloraTheme.text
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        hoverEnabled: true
        onClicked: tile.tapped()
    }
}
