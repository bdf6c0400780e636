import QtQuick
import Tillora.Core
import Tillora.Widgets

// A small bordered square with one icon: the quantity steps of a line and of a combo.
Rectangle {
    id: step
    property string iconName
    property color iconColor: TilloraTheme.text
    signal tapped()

    implicitWidth: 28
    implicitHeight: 28
    radius: 6
    color: tap.pressed ? TilloraTheme.pressedTint : TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder
    AppIcon {
        anchors.centerIn: parent
        name: step.iconName
        size: 16
        color: step.iconColor
    }
    // Drawn small to keep the line short; a finger-sized area around it takes the press.
    MouseArea {
        id: tap
        anchors.fill: parent
        anchors.margins: Math.min(0, (Math.min(step.width, step.height) - TilloraTheme.touchTarget) / 2)
        onClicked: step.tapped()
    }
}
