pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One row of a status panel: the label in grey at the left, the value view at the right.
Item {
    id: row
    property string label
    default property alias value: valueHolder.data
    property bool divided: true

    implicitHeight: Math.max(labelText.implicitHeight, valueHolder.childrenRect.height) + 20
    AppText {
        id: labelText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width * 0.42
        text: row.label
        muted: true
        textStyle: TilloraTheme.BodySmall
        wrapMode: Text.Wrap
    }
    Item {
        id: valueHolder
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width * 0.56
        height: childrenRect.height
    }
    Rectangle {
        visible: row.divided
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }
}
