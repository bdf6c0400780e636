pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// Minimise, maximise or restore, and close (twice within 3 seconds): the right-most 146 pixels of the
// top 62-pixel strip.
Item {
    id: buttons
    objectName: "windowButtons"
    width: row.width + 14
    height: 62

    WindowButtonsState { id: state }

    component WindowButton: Item {
        id: button
        property color iconColor
        property color hoverColor
        property real hoverOpacity: 0.10
        property bool filledHover: false
        property alias hovered: mouse.containsMouse
        default property alias icon: iconHolder.data
        signal pressed()
        width: 44
        height: 62

        Rectangle {
            anchors.centerIn: parent
            width: 36
            height: 36
            radius: 8
            color: button.hoverColor
            opacity: button.hovered ? (button.filledHover ? 1 : button.hoverOpacity) : 0
            Behavior on opacity { NumberAnimation { duration: 100 } }
        }
        Item {
            id: iconHolder
            anchors.centerIn: parent
            width: 18
            height: 18
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: button.pressed()
        }
    }

    Row {
        id: row
        anchors.left: parent.left
        anchors.top: parent.top

        WindowButton {
            objectName: "minimizeButton"
            id: minimizeButton
            iconColor: TilloraTheme.windowMinimize
            hoverColor: TilloraTheme.windowMinimizeHover
            onPressed: state.minimize()
            Rectangle {
                anchors.centerIn: parent
                width: 14; height: 2; radius: 1
                color: minimizeButton.iconColor
            }
        }
        WindowButton {
            objectName: "maximizeButton"
            id: maximizeButton
            iconColor: TilloraTheme.windowMaximize
            hoverColor: TilloraTheme.windowMaximizeHover
            onPressed: state.maximizeOrRestore()
            Rectangle {
                anchors.centerIn: parent
                width: 13; height: 13; radius: 2
                color: "transparent"
                border.width: 1.6
                border.color: maximizeButton.iconColor
            }
        }
        WindowButton {
            id: closeButton
            objectName: "closeButton"
            iconColor: hovered ? TilloraTheme.onPrimary : TilloraTheme.windowClose
            hoverColor: TilloraTheme.windowClose
            filledHover: true
            onPressed: state.pressClose()
            Repeater {
                model: [45, -45]
                Rectangle {
                    required property int modelData
                    anchors.centerIn: parent
                    width: 16; height: 1.8; radius: 1
                    rotation: modelData
                    color: closeButton.iconColor
                }
            }
        }
    }
}
