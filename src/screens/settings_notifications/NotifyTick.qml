pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A tick box that shows `checked` as its owner says and reports presses only: the tick follows the
// state, never the press itself.
T.CheckBox {
    id: tick
    implicitWidth: 44
    implicitHeight: 44
    checkable: false
    opacity: enabled ? 1 : TilloraTheme.disabledOpacity
    indicator: Rectangle {
        anchors.centerIn: parent
        width: 20
        height: 20
        radius: 4
        color: tick.checked ? TilloraTheme.primary : TilloraTheme.surface
        border.width: 2
        border.color: tick.checked ? TilloraTheme.primary : TilloraTheme.textFaint
        AppIcon {
            anchors.centerIn: parent
            visible: tick.checked
            name: "check"
            size: 14
            color: TilloraTheme.onPrimary
        }
    }
    contentItem: Item {}
}
