pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One recent print job: its kind and title, the printer and time, and its state.
Item {
    id: row
    required property string title
    required property string subtitle
    required property string pillText
    required property string pillColor

    implicitHeight: texts.implicitHeight + 14
    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: pill.left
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
            visible: text.length > 0
            text: row.subtitle
            muted: true
            textStyle: TilloraTheme.BodySmall
            elide: Text.ElideRight
        }
    }
    ConnPill {
        id: pill
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: row.pillText
        tone: row.pillColor
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }
}
