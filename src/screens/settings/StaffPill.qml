pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// A small label on a tint of its own colour: role, state, "Quyền riêng", "Tùy chỉnh".
Rectangle {
    id: pill
    property string text
    property color tone: TilloraTheme.primary

    implicitWidth: label.implicitWidth + 18
    implicitHeight: label.implicitHeight + 8
    radius: 6
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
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
