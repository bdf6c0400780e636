pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A label and its value on one row of the meta panel; larger when emphasized.
Item {
    id: row
    property string label
    property string value
    property bool emphasized: false
    property color valueColor: TilloraTheme.text

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight) + TilloraTheme.spacingXs * 2

    AppText {
        id: labelText
        anchors.left: parent.left
        anchors.right: valueText.left
        anchors.rightMargin: TilloraTheme.spacingS
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textStyle: row.emphasized ? TilloraTheme.BodyLarge : TilloraTheme.BodyMedium
        font.weight: row.emphasized ? Font.Bold : Font.Normal
        muted: true
        elide: Text.ElideRight
    }
    AppText {
        id: valueText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: row.value
        textStyle: row.emphasized ? TilloraTheme.TitleLarge : TilloraTheme.BodyMedium
        font.weight: row.emphasized ? Font.Black : Font.Bold
        color: row.valueColor
    }
}
