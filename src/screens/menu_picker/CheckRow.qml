pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A row with a leading tick box, a title and an optional grey subtitle; the whole row toggles.
Rectangle {
    id: row
    property bool checked: false
    property string title
    property string subtitle
    signal toggled()

    implicitHeight: Math.max(TilloraTheme.touchTarget, texts.implicitHeight + TilloraTheme.spacingS * 2)
    radius: TilloraTheme.fieldRadius
    color: area.pressed ? TilloraTheme.pressedTint : area.containsMouse ? TilloraTheme.hoverTint : "transparent"

    Rectangle {
        id: box
        anchors.left: parent.left
        anchors.leftMargin: TilloraTheme.spacingS
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        radius: 5
        color: row.checked ? TilloraTheme.primary : TilloraTheme.surface
        border.width: row.checked ? 0 : 2
        border.color: TilloraTheme.fieldBorder
        AppIcon {
            anchors.centerIn: parent
            visible: row.checked
            name: "check"
            size: 16
            color: TilloraTheme.onPrimary
        }
    }

    Column {
        id: texts
        anchors.left: box.right
        anchors.leftMargin: TilloraTheme.spacingM
        anchors.right: parent.right
        anchors.rightMargin: TilloraTheme.spacingS
        anchors.verticalCenter: parent.verticalCenter
        AppText {
            width: parent.width
            text: row.title
            textStyle: TilloraTheme.BodyLarge
            wrapMode: Text.Wrap
        }
        AppText {
            width: parent.width
            visible: row.subtitle !== ""
            text: row.subtitle
            textStyle: TilloraTheme.BodySmall
            muted: true
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.toggled()
    }
}
