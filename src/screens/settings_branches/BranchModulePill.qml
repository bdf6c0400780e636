pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// A sales module of a branch: green on a light green when on, grey when off.
Rectangle {
    id: pill
    property string text
    property bool on: true
    readonly property color tone: on ? TilloraTheme.liveGreen : TilloraTheme.textMuted

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 6
    radius: 5
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)
    Text {
        id: label
        anchors.centerIn: parent
        text: pill.text
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.labelSmall
        font.weight: Font.Bold
        color: pill.tone
        textFormat: Text.PlainText
    }
}
