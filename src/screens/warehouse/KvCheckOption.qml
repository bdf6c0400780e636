pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// One tick of a filter group. It does not tick itself: a tap asks for the opposite (changed) and the
// page sets `ticked` again.
T.AbstractButton {
    id: option
    property string label
    property bool ticked: false
    signal changed(bool value)

    width: parent ? parent.width : implicitWidth
    implicitHeight: TilloraTheme.touchTarget
    leftPadding: TilloraTheme.spacingL
    rightPadding: TilloraTheme.spacingL
    onClicked: option.changed(!option.ticked)

    contentItem: Row {
        spacing: TilloraTheme.spacingS
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            radius: 4
            color: option.ticked ? TilloraTheme.primary : "transparent"
            border.width: 2
            border.color: option.ticked ? TilloraTheme.primary : TilloraTheme.textFaint
            AppIcon {
                anchors.centerIn: parent
                visible: option.ticked
                name: "check"
                size: 14
                color: TilloraTheme.onPrimary
            }
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: option.availableWidth - 18 - parent.spacing
            text: option.label
            elide: Text.ElideRight
            maximumLineCount: 1
            font.weight: option.ticked ? Font.Bold : Font.Normal
            color: option.ticked ? TilloraTheme.text : TilloraTheme.textMuted
        }
    }
    background: Rectangle { color: option.hovered ? TilloraTheme.hoverTint : "transparent" }
}
