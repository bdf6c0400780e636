pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One sales channel of the form: a tick box and its label, bold in an accent frame while ticked.
Rectangle {
    id: tile
    required property string key
    required property string label
    required property bool checked
    signal toggled()

    objectName: "warehouseChannel_" + tile.key
    implicitWidth: 200
    implicitHeight: Math.max(TilloraTheme.touchTarget, text.implicitHeight + 2 * TilloraTheme.spacingS)
    radius: TilloraTheme.fieldRadius
    color: tile.checked ? TilloraTheme.primaryContainer : TilloraTheme.fieldFill
    border.width: 1
    border.color: tile.checked ? TilloraTheme.primary : TilloraTheme.cardBorder

    Rectangle {
        id: box
        x: TilloraTheme.spacingM
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        radius: 4
        color: tile.checked ? TilloraTheme.primary : TilloraTheme.surface
        border.width: 1
        border.color: tile.checked ? TilloraTheme.primary : TilloraTheme.fieldBorder
        AppIcon {
            anchors.centerIn: parent
            visible: tile.checked
            name: "check"
            size: 14
            color: TilloraTheme.onPrimary
        }
    }
    AppText {
        id: text
        anchors.left: box.right
        anchors.leftMargin: TilloraTheme.spacingS
        anchors.right: parent.right
        anchors.rightMargin: TilloraTheme.spacingS
        anchors.verticalCenter: parent.verticalCenter
        text: tile.label
        textStyle: tile.checked ? TilloraTheme.LabelLarge : TilloraTheme.BodyMedium
        elide: Text.ElideRight
    }
    TapHandler {
        onTapped: tile.toggled()
    }
}
