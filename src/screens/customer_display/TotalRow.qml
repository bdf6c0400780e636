pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A totals row: the label on the left, the amount on the right (the strong one in the accent colour,
// shrunk to fit when long).
Item {
    id: totalRow
    property string label
    property string value
    property int size: 16
    property bool strong: false
    width: parent ? parent.width : 0
    height: Math.max(labelText.implicitHeight, valueText.height)

    AppText {
        id: labelText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, parent.width * 0.5)
        text: totalRow.label
        elide: Text.ElideRight
        font.pixelSize: totalRow.strong ? Math.round(totalRow.size * 0.7) : totalRow.size
        font.weight: totalRow.strong ? Font.Bold : Font.Normal
    }
    AppText {
        id: valueText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - labelText.width - TilloraTheme.spacingM
        height: totalRow.size * 1.4
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        text: totalRow.value
        font.pixelSize: totalRow.size
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 10
        font.weight: totalRow.strong ? Font.Black : Font.DemiBold
        color: totalRow.strong ? TilloraTheme.primary : TilloraTheme.text
    }
}
