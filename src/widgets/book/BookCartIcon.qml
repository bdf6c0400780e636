pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tillora.Core

// A cart with a plus: "add this item", drawn on a 24-unit grid like the kit's icons.
Item {
    id: icon
    property real size: TilloraTheme.iconSize
    property color color: TilloraTheme.text

    implicitWidth: size
    implicitHeight: size

    Shape {
        anchors.centerIn: parent
        width: 24
        height: 24
        scale: icon.size / 24
        antialiasing: true
        ShapePath {
            strokeColor: icon.color
            strokeWidth: 1.9
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg {
                path: "M2.5 4 L5.5 4 L8 15 L18 15 L20.5 7 L11 7 M9.5 18.5 A1.5 1.5 0 1 0 9.5 21.5 A1.5 1.5 0 1 0 9.5 18.5 "
                      + "M16.5 18.5 A1.5 1.5 0 1 0 16.5 21.5 A1.5 1.5 0 1 0 16.5 18.5 M14 8.5 L14 13 M11.8 10.8 L16.2 10.8"
            }
        }
    }
}
