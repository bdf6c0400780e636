pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A round button holding one icon; `toolTip` is shown while the pointer rests on it.
T.AbstractButton {
    id: control
    property string iconName
    property string toolTip
    property color iconColor: TilloraTheme.text

    implicitWidth: TilloraTheme.iconButtonSize
    implicitHeight: TilloraTheme.iconButtonSize
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : TilloraTheme.disabledOpacity

    Controls.ToolTip.visible: hovered && toolTip !== ""
    Controls.ToolTip.text: toolTip
    Controls.ToolTip.delay: 500

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: control.iconName
            color: control.iconColor
        }
    }
    background: Rectangle {
        radius: width / 2
        color: control.down ? TilloraTheme.pressedTint : control.hovered ? TilloraTheme.hoverTint : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: TilloraTheme.fieldBorderFocused
    }
}
