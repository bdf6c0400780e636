pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// The floor's empty state: a white block with the bold title and the grey hint under it, centred.
Rectangle {
    id: block
    property string title
    property string hint
    property real minimumHeight: 300

    implicitHeight: Math.max(minimumHeight, column.implicitHeight + 2 * TilloraTheme.spacingXl)
    radius: TilloraTheme.cardRadius
    color: TilloraTheme.surface
    border.width: TilloraTheme.cardBorderWidth
    border.color: TilloraTheme.cardBorder

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 2 * TilloraTheme.spacingXl
        spacing: TilloraTheme.spacingS
        AppText {
            objectName: "emptyBlockTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: block.title
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: block.hint
            muted: true
            wrapMode: Text.Wrap
        }
    }
}
