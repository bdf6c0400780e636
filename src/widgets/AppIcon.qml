pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tillora.Core

// A line icon by name, drawn in one colour on a 24-unit grid and scaled to `size`; the outlines are one
// table on the theme, shared by every icon.
Item {
    id: icon
    property string name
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
            PathSvg { path: TilloraTheme.iconPath(icon.name) }
        }
    }
}
