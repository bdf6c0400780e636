pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import QtQuick.Templates as T
import Tillora.Core

// One key of the PIN pad: a stadium-shaped outlined button with a large monospaced digit, or the
// erase key, drawn without background or border.
T.AbstractButton {
    id: key
    property bool borderless: false
    property bool eraser: false

    focusPolicy: Qt.NoFocus
    hoverEnabled: true

    contentItem: Item {
        Text {
            anchors.fill: parent
            visible: !key.eraser
            text: key.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font: TilloraTheme.monoFont(TilloraTheme.pinKeyTextSize)
            color: TilloraTheme.text
        }
        // The erase mark: a key cap pointing left with a cross.
        Shape {
            anchors.centerIn: parent
            visible: key.eraser
            width: 24
            height: 24
            scale: 1.25
            antialiasing: true
            ShapePath {
                strokeColor: TilloraTheme.textMuted
                strokeWidth: 1.8
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: "M9 5.5 L20.5 5.5 L20.5 18.5 L9 18.5 L3 12 Z M11.5 9 L17 14.5 M17 9 L11.5 14.5" }
            }
        }
    }
    background: Rectangle {
        radius: height / 2
        color: key.down ? TilloraTheme.pressedTint
               : key.hovered ? TilloraTheme.hoverTint
               : key.borderless ? "transparent" : TilloraTheme.surface
        border.width: key.borderless ? 0 : 1
        border.color: TilloraTheme.outlinedButtonBorder
    }
}
