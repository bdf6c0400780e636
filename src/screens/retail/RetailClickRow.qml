import QtQuick
import Tillora.Core
import Tillora.Widgets

// A tappable row of a cart footer: label, then the value right-aligned in up to two lines (green when
// set). Dense: lower, for the footer beside the lines.
Rectangle {
    id: clickRow
    property string label
    property string value
    property bool accent: false
    property bool dense: false
    property string valueName
    signal tapped()
    width: parent ? parent.width : 0
    implicitHeight: Math.max(clickRow.dense ? 26 : 30, valueText.implicitHeight + 4)
    radius: TilloraTheme.buttonRadius
    color: rowTap.pressed ? TilloraTheme.pressedTint : rowTap.containsMouse ? TilloraTheme.hoverTint : "transparent"
    AppText {
        id: labelText
        x: TilloraTheme.spacingXs
        width: (clickRow.width - 2 * TilloraTheme.spacingXs) / 3
        anchors.verticalCenter: parent.verticalCenter
        text: clickRow.label
        textStyle: TilloraTheme.LabelLarge
        muted: true
        elide: Text.ElideRight
    }
    AppText {
        id: valueText
        objectName: clickRow.valueName
        anchors.left: labelText.right
        anchors.right: parent.right
        anchors.rightMargin: TilloraTheme.spacingXs
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: clickRow.value
        textStyle: TilloraTheme.LabelLarge
        color: clickRow.accent ? TilloraTheme.success : TilloraTheme.primary
        font.weight: clickRow.accent ? Font.Bold : Font.Normal
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    MouseArea {
        id: rowTap
        anchors.fill: parent
        hoverEnabled: true
        onClicked: clickRow.tapped()
    }
}
