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
    // Drawn smaller than a finger where space is tight, the button still takes a press anywhere in
    // the touch target centred on it (keep its neighbours' presses that far away).
    property bool fingerReach: false

    containmentMask: fingerReach ? reachMask : null
    QtObject {
        id: reachMask
        function contains(point: point): bool {
            const dx = Math.max(0, (TilloraTheme.touchTarget - control.width) / 2)
            const dy = Math.max(0, (TilloraTheme.touchTarget - control.height) / 2)
            return point.x >= -dx && point.x < control.width + dx && point.y >= -dy && point.y < control.height + dy
        }
    }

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
