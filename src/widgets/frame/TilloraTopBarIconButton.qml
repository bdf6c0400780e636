pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A finger-sized (44 by 44) icon button for a module top bar's action area, on the bar's light grey.
T.AbstractButton {
    id: control
    property string iconName
    property string toolTip

    implicitWidth: TilloraTheme.touchTarget
    implicitHeight: TilloraTheme.touchTarget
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
            size: 18
            color: TilloraTheme.topBarButtonText
        }
    }
    background: Rectangle {
        radius: TilloraTheme.buttonRadius
        color: control.down ? TilloraTheme.pressedTint : control.hovered ? TilloraTheme.hoverTint : TilloraTheme.fieldFill
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? TilloraTheme.fieldBorderFocused : TilloraTheme.outlinedButtonBorder
    }
}
