pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One header cell: a fixed width (fixedWidth >= 0) or a share of the row's free width by flex
// (0 or less counts as 1); the header row sets `width`. The label is small, bold, muted, one line.
AppText {
    id: cell
    property string label
    property int align: Text.AlignLeft
    property int flex: 0
    property real fixedWidth: -1

    height: parent ? parent.height : implicitHeight
    text: cell.label
    textStyle: TilloraTheme.LabelMedium
    font.weight: Font.Bold
    color: TilloraTheme.textMuted
    horizontalAlignment: cell.align
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
    wrapMode: Text.NoWrap
    maximumLineCount: 1
}
