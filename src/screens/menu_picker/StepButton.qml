pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A round + or − button, a finger wide; greyed when it has no action.
T.AbstractButton {
    id: control
    property string iconName: "add"

    implicitWidth: TilloraTheme.touchTarget
    implicitHeight: TilloraTheme.touchTarget
    hoverEnabled: true

    background: Rectangle {
        radius: width / 2
        color: !control.enabled ? TilloraTheme.fieldFill
               : control.pressed ? TilloraTheme.pressedTint : TilloraTheme.primaryContainer
        border.width: 1
        border.color: control.enabled ? TilloraTheme.primary : TilloraTheme.cardBorder
    }
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: control.iconName
            size: 16
            color: control.enabled ? TilloraTheme.primary : TilloraTheme.textFaint
        }
    }
}
