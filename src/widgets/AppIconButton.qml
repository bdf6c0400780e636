pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A round button holding one icon; `toolTip` is shown while the pointer rests on it. The tip is the
// template's with the theme's look: the styled controls would be loaded for it alone at every start.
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

    T.ToolTip {
        id: tip
        objectName: "appIconButtonToolTip"
        parent: control
        visible: control.hovered && control.toolTip !== ""
        delay: 500
        text: control.toolTip
        x: (control.width - width) / 2
        y: -height - 4
        padding: 6
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        contentItem: AppText {
            text: tip.text
            textStyle: TilloraTheme.BodySmall
            color: TilloraTheme.toastBodyText
        }
        background: Rectangle {
            radius: 4
            color: TilloraTheme.toastBackground
        }
    }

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
