pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tillora.Core

// The line icons of the menu panel that the kit lacks, drawn like AppIcon's on a 24-unit grid.
Item {
    id: icon
    property string name
    property real size: TilloraTheme.iconSize
    property color color: TilloraTheme.text

    readonly property var paths: ({
        "menu": "M7 3 L7 21 M4.5 3 L4.5 8 A2.5 2.5 0 0 0 9.5 8 L9.5 3 M17 21 L17 3 C14.5 4.5 14 8 14 12 L17 12",
        "book": "M12 6 C10 4.5 7 4 3.5 4.5 L3.5 19 C7 18.5 10 19 12 20.5 C14 19 17 18.5 20.5 19 L20.5 4.5 C17 4 14 4.5 12 6 Z M12 6 L12 20.5",
        "store": "M4 9 L5.5 4 L18.5 4 L20 9 Z M5 9 L5 20 L19 20 L19 9 M10 20 L10 14 L14 14 L14 20",
        "category": "M4 4 L10.5 4 L10.5 10.5 L4 10.5 Z M13.5 4 L20 4 L20 10.5 L13.5 10.5 Z M4 13.5 L10.5 13.5 L10.5 20 L4 20 Z M16.75 13.5 A3.25 3.25 0 1 0 16.75 20 A3.25 3.25 0 1 0 16.75 13.5"
    })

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
            PathSvg { path: icon.paths[icon.name] ?? "" }
        }
    }
}
