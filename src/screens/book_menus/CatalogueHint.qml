pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A grey rounded box with an icon and one line of text; it leads nowhere.
Rectangle {
    id: hint
    property string iconName
    property string text

    implicitHeight: line.implicitHeight + 2 * TilloraTheme.spacingS
    radius: TilloraTheme.fieldRadius
    color: TilloraTheme.fieldFill

    AppIcon {
        id: icon
        x: TilloraTheme.spacingM
        anchors.verticalCenter: parent.verticalCenter
        name: hint.iconName
        size: 18
        color: TilloraTheme.textMuted
    }
    AppText {
        id: line
        anchors.left: icon.right
        anchors.leftMargin: TilloraTheme.spacingS
        anchors.right: parent.right
        anchors.rightMargin: TilloraTheme.spacingM
        anchors.verticalCenter: parent.verticalCenter
        text: hint.text
        textStyle: TilloraTheme.BodySmall
        muted: true
        wrapMode: Text.Wrap
    }
}
