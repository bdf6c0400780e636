pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A group of filter options under a bold title that folds open and shut; open at first.
Column {
    id: group
    property string title
    property bool expanded: true
    default property alias options: optionColumn.data

    width: parent ? parent.width : implicitWidth

    Item {
        width: group.width
        height: TilloraTheme.touchTarget
        AppText {
            anchors.left: parent.left
            anchors.leftMargin: TilloraTheme.spacingL
            anchors.right: arrow.left
            anchors.verticalCenter: parent.verticalCenter
            text: group.title
            textStyle: TilloraTheme.LabelLarge
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        AppIcon {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingL
            anchors.verticalCenter: parent.verticalCenter
            name: group.expanded ? "collapse" : "expand"
            size: 18
            color: TilloraTheme.textMuted
        }
        TapHandler { onTapped: group.expanded = !group.expanded }
    }
    Column {
        id: optionColumn
        width: group.width
        visible: group.expanded
        bottomPadding: TilloraTheme.spacingS
    }
}
