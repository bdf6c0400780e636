pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A card line: the label on the left, the value right-aligned in bold (two lines at most); "-" for
// an empty value.
Item {
    id: line
    property string label
    property string value
    property color valueColor: TilloraTheme.text

    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight)

    AppText {
        id: labelText
        width: line.width * 0.45
        text: line.label
        muted: true
        elide: Text.ElideRight
    }
    AppText {
        id: valueText
        objectName: "infoValue"
        anchors.right: parent.right
        width: line.width * 0.55 - TilloraTheme.spacingS
        horizontalAlignment: Text.AlignRight
        text: line.value === "" ? "-" : line.value
        font.weight: Font.Bold
        color: line.valueColor
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
