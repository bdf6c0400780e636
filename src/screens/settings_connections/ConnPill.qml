pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// A status label: bold text in its colour on a 14 % tint of the same colour.
Rectangle {
    id: pill
    property string text
    property color tone: TilloraTheme.textMuted

    implicitWidth: Math.min(label.implicitWidth + 18, maximumWidth)
    implicitHeight: label.implicitHeight + 8
    property real maximumWidth: 10000
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, pill.maximumWidth - 18)
        text: pill.text
        elide: Text.ElideRight
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.labelSmall
        font.weight: Font.Bold
        color: pill.tone
        textFormat: Text.PlainText
    }
}
