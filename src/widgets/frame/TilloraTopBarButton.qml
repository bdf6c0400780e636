pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame

// A button of a module top bar's action area, 44 high and at least 44 wide (a finger): plain (light grey), `active` (green) or
// `danger` (red; wins over active). With an icon it shows the icon before the label, or the icon
// alone in a window narrower than 1100. `minWidth` 0: no minimum.
T.AbstractButton {
    id: control
    property string iconName
    property bool danger: false
    property bool active: false
    property real minWidth: 0
    property string toolTip

    readonly property bool showsLabel: FrameRules.topBarButtonShowsLabel(Window.width, iconName !== "")
    readonly property color foreground: danger ? TilloraTheme.errorBright
                                        : active ? TilloraTheme.activeGreenText : TilloraTheme.topBarButtonText
    readonly property color tintBase: danger ? TilloraTheme.errorBright : TilloraTheme.liveGreen

    implicitHeight: TilloraTheme.touchTarget
    implicitWidth: showsLabel ? Math.max(minWidth, implicitContentWidth + leftPadding + rightPadding)
                              : Math.max(TilloraTheme.touchTarget, implicitContentWidth + leftPadding + rightPadding)
    leftPadding: showsLabel ? 14 : 10
    rightPadding: leftPadding
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : TilloraTheme.disabledOpacity

    Controls.ToolTip.visible: hovered && toolTip !== ""
    Controls.ToolTip.text: toolTip
    Controls.ToolTip.delay: 500

    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconName !== ""
                name: control.iconName
                size: 15
                color: control.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.showsLabel
                text: control.text
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.denseTextSize
                font.weight: Font.Bold
                color: control.foreground
            }
        }
    }

    background: Rectangle {
        implicitHeight: TilloraTheme.touchTarget
        radius: TilloraTheme.buttonRadius
        color: control.danger ? Qt.alpha(control.tintBase, 0.10)
               : control.active ? Qt.alpha(control.tintBase, 0.12) : TilloraTheme.fieldFill
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? TilloraTheme.fieldBorderFocused
                      : control.danger || control.active ? Qt.alpha(control.tintBase, 0.45)
                      : TilloraTheme.outlinedButtonBorder

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: TilloraTheme.inkSplash || control.down
            color: control.down ? TilloraTheme.pressedTint : TilloraTheme.hoverTint
            opacity: control.down || control.hovered ? 1 : 0
        }
    }
}
