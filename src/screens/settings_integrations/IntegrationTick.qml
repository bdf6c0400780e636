pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A tick box with its label that shows `checked` as its owner says and reports presses only.
T.CheckBox {
    id: tick
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 40
    leftPadding: 28
    spacing: TilloraTheme.spacingS
    checkable: false
    opacity: enabled ? 1 : TilloraTheme.disabledOpacity
    indicator: Rectangle {
        x: 0
        anchors.verticalCenter: parent.verticalCenter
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
    contentItem: AppText {
        text: tick.text
        font.pixelSize: TilloraTheme.bodyMedium
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }
}
