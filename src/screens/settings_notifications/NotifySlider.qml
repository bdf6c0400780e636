pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core

// A continuous slider from 0 to 1 in the brand colour; greyed while disabled.
T.Slider {
    id: control
    from: 0
    to: 1
    implicitWidth: 240
    implicitHeight: TilloraTheme.buttonMinHeight
    opacity: enabled ? 1 : TilloraTheme.disabledOpacity

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: control.availableWidth
        height: 4
        radius: 2
        color: TilloraTheme.trackFill
        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: TilloraTheme.primary
        }
    }
    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        width: 20
        height: 20
        radius: 10
        color: TilloraTheme.surface
        border.width: 2
        border.color: TilloraTheme.primary
    }
}
