pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One of the five kiosk languages: its flag above its name; the chosen one in the accent colour.
Rectangle {
    id: tile
    property string flag
    property string label
    property bool selected: false
    signal tapped()

    width: 132
    height: 120
    radius: 18
    color: selected ? TilloraTheme.primaryContainer : TilloraTheme.cardColor
    border.width: selected ? 2.5 : TilloraTheme.cardBorderWidth
    border.color: selected ? TilloraTheme.primary : TilloraTheme.cardBorder
    Behavior on color { ColorAnimation { duration: 200 } }
    Behavior on border.color { ColorAnimation { duration: 200 } }

    Column {
        anchors.centerIn: parent
        spacing: TilloraTheme.spacingS
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.flag
            font.family: TilloraTheme.fontFamily
            font.pixelSize: TilloraTheme.displayMedium
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.label
            textStyle: TilloraTheme.TitleSmall
            font.weight: tile.selected ? Font.Bold : Font.Medium
            color: tile.selected ? TilloraTheme.primary : TilloraTheme.text
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: tile.tapped()
    }
}
