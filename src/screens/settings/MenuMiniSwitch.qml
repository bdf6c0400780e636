pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A row's small switch: its label (darker when on), then the switch at 75 %. A press asks for the
// opposite of `value`; the switch itself shows `value` until the state reloads it.
Row {
    id: mini
    property string label
    property bool value: false
    property string toolTip
    signal toggled()

    spacing: 2

    Text {
        anchors.verticalCenter: parent.verticalCenter
        visible: mini.label !== ""
        text: mini.label
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.labelSmall
        color: mini.value ? TilloraTheme.text : TilloraTheme.textMuted
        textFormat: Text.PlainText
    }
    T.Switch {
        id: control
        objectName: mini.objectName + "_switch"
        anchors.verticalCenter: parent.verticalCenter
        enabled: mini.enabled
        checked: mini.value
        implicitWidth: 40
        implicitHeight: 32
        opacity: enabled ? 1 : TilloraTheme.disabledOpacity
        // The press is a request: the position follows the data, not the click.
        onClicked: {
            checked = Qt.binding(() => mini.value)
            mini.toggled()
        }
        indicator: Rectangle {
            anchors.centerIn: parent
            width: 34
            height: 18
            radius: 9
            color: control.checked ? TilloraTheme.primary : TilloraTheme.textFaint
            Rectangle {
                width: 14
                height: 14
                radius: 7
                anchors.verticalCenter: parent.verticalCenter
                x: control.checked ? parent.width - width - 2 : 2
                color: TilloraTheme.surface
            }
        }
        contentItem: Item {}
    }
    HoverHandler { id: hover }
    T.ToolTip {
        id: tip
        parent: control
        visible: hover.hovered && mini.toolTip !== ""
        delay: 500
        text: mini.toolTip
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
}
