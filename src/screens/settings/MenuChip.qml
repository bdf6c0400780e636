pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// A small state label: bold size-10 text in `color` on the same colour at 14 %.
Rectangle {
    id: chip
    property alias text: label.text
    property color tint: TilloraTheme.textMuted

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: 5
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)

    Text {
        id: label
        anchors.centerIn: parent
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.captionTextSize
        font.weight: Font.Bold
        color: chip.tint
        textFormat: Text.PlainText
    }
}
