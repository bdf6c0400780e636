pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A label at the left and an amount at the right.
Item {
    id: row
    property string label
    property string value
    property int textStyle: TilloraTheme.BodyLarge
    property color valueColor: TilloraTheme.text
    property bool emphasis: false

    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight)

    AppText {
        id: labelText
        anchors.left: parent.left
        anchors.right: valueText.left
        anchors.rightMargin: TilloraTheme.spacingM
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textStyle: row.textStyle
        font.weight: row.emphasis ? Font.DemiBold : Font.Normal
        elide: Text.ElideRight
    }
    AppText {
        id: valueText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: row.value
        textStyle: row.textStyle
        color: row.valueColor
        font.weight: row.emphasis ? Font.Bold : Font.Medium
    }
}
