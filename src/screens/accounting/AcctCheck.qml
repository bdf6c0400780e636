pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A checkbox (or, with `round`, a radio mark) with its text at the right; the text wraps.
T.AbstractButton {
    id: control
    property bool round: false
    // A radio mark is set by its owner; a checkbox toggles itself.
    checkable: !round
    implicitWidth: 320
    implicitHeight: Math.max(TilloraTheme.touchTarget, implicitContentHeight + 8)
    leftPadding: 20 + TilloraTheme.spacingS
    opacity: enabled ? 1 : TilloraTheme.disabledOpacity

    indicator: Rectangle {
        x: 0
        y: (control.height - height) / 2
        width: 20
        height: 20
        radius: control.round ? 10 : 4
        color: control.checked ? TilloraTheme.primary : TilloraTheme.surface
        border.width: 2
        border.color: control.checked ? TilloraTheme.primary : TilloraTheme.textMuted
        AppIcon {
            anchors.centerIn: parent
            visible: control.checked
            name: control.round ? "circle" : "check"
            size: 14
            color: TilloraTheme.onPrimary
        }
    }
    contentItem: AppText {
        text: control.text
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
}
