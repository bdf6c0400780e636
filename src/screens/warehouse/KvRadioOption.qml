pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// One choice of a filter group: a radio mark, the label and, when given (0 or more), a count.
T.AbstractButton {
    id: option
    property string label
    property bool selected: false
    property int count: -1
    signal tap()

    width: parent ? parent.width : implicitWidth
    implicitHeight: TilloraTheme.touchTarget
    leftPadding: TilloraTheme.spacingL
    rightPadding: TilloraTheme.spacingL + (countText.visible ? countText.implicitWidth + TilloraTheme.spacingS : 0)
    onClicked: option.tap()

    contentItem: Row {
        spacing: TilloraTheme.spacingS
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            radius: 9
            color: "transparent"
            border.width: 2
            border.color: option.selected ? TilloraTheme.primary : TilloraTheme.textFaint
            Rectangle {
                anchors.centerIn: parent
                visible: option.selected
                width: 8
                height: 8
                radius: 4
                color: TilloraTheme.primary
            }
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: option.availableWidth - 18 - parent.spacing
            text: option.label
            elide: Text.ElideRight
            maximumLineCount: 1
            font.weight: option.selected ? Font.Bold : Font.Normal
            color: option.selected ? TilloraTheme.text : TilloraTheme.textMuted
        }
    }
    AppText {
        id: countText
        anchors.right: parent.right
        anchors.rightMargin: TilloraTheme.spacingL
        anchors.verticalCenter: parent.verticalCenter
        visible: option.count >= 0
        text: String(option.count)
        textStyle: TilloraTheme.BodySmall
        color: TilloraTheme.textFaint
    }
    background: Rectangle { color: option.hovered ? TilloraTheme.hoverTint : "transparent" }
}
