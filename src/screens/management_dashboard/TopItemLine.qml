pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame

// One line of the best sellers: the rank badge, the item (one line, elided), the quantity and the
// revenue right-aligned; `header` makes it the grey caption line above them, with a divider under
// every line.
Item {
    id: line
    property bool header: false
    property int rankNumber: 0
    property string title
    property string qty
    property string revenue

    implicitWidth: 320
    implicitHeight: (header ? 22 : 34) + 1

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        height: parent.height - 1
        spacing: TilloraTheme.spacingM
        RankBadge {
            visible: !line.header
            rank: line.rankNumber
        }
        Text {
            Layout.fillWidth: true
            text: line.title
            font.family: TilloraTheme.fontFamily
            font.pixelSize: line.header ? TilloraTheme.labelSmall : TilloraTheme.denseTextSize
            font.weight: line.header ? Font.Bold : Font.Medium
            color: line.header ? TilloraTheme.textMuted : TilloraTheme.text
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
        }
        Text {
            Layout.preferredWidth: 56
            text: line.qty
            font.family: TilloraTheme.fontFamily
            font.pixelSize: line.header ? TilloraTheme.labelSmall : TilloraTheme.denseTextSize
            font.weight: Font.Bold
            color: line.header ? TilloraTheme.textMuted : TilloraTheme.text
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
        }
        Text {
            Layout.preferredWidth: 120
            text: line.revenue
            font.family: TilloraTheme.fontFamily
            font.pixelSize: line.header ? TilloraTheme.labelSmall : TilloraTheme.denseTextSize
            font.weight: Font.Bold
            color: line.header ? TilloraTheme.textMuted : TilloraTheme.primary
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideLeft
            textFormat: Text.PlainText
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }
}
