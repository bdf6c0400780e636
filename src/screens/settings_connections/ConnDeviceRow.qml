pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One live connection: its icon, who or what it is, the device, address and time, and "Online".
Item {
    id: row
    required property string icon
    required property string title
    required property string subtitle

    implicitHeight: Math.max(texts.implicitHeight, 36) + 12
    AppIcon {
        id: glyph
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        name: row.icon
        color: TilloraTheme.textMuted
    }
    Column {
        id: texts
        anchors.left: glyph.right
        anchors.leftMargin: 12
        anchors.right: online.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        AppText {
            width: parent.width
            text: row.title
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        AppText {
            width: parent.width
            text: row.subtitle
            muted: true
            textStyle: TilloraTheme.BodySmall
            wrapMode: Text.Wrap
        }
    }
    ConnPill {
        id: online
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: "Online"
        tone: TilloraTheme.liveGreen
    }
}
