pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tillora.Core

// The line icons of the settings sections, drawn like AppIcon's on a 24-unit grid.
Item {
    id: icon
    property string name
    property real size: TilloraTheme.iconSize
    property color color: TilloraTheme.text

    readonly property var paths: ({
        "groups": "M9 5 A3.2 3.2 0 1 0 9 11.4 A3.2 3.2 0 1 0 9 5 M3 19.5 C3.6 16.4 6 14.5 9 14.5 C12 14.5 14.4 16.4 15 19.5 M15.5 5.3 A3 3 0 0 1 15.5 11.1 M17 14.6 C19.2 15.1 20.6 16.9 21 19.5",
        "store": "M4 9 L5.5 4 L18.5 4 L20 9 Z M5 9 L5 20 L19 20 L19 9 M10 20 L10 14 L14 14 L14 20",
        "table": "M3 8 L21 8 L19 11 L5 11 Z M7 11 L6 20 M17 11 L18 20 M8.5 15.5 L15.5 15.5",
        "menu": "M7 3 L7 21 M4.5 3 L4.5 8 A2.5 2.5 0 0 0 9.5 8 L9.5 3 M17 21 L17 3 C14.5 4.5 14 8 14 12 L17 12",
        "hub": "M12 9.5 A2.5 2.5 0 1 0 12 14.5 A2.5 2.5 0 1 0 12 9.5 M12 3 A2 2 0 1 0 12 7 A2 2 0 1 0 12 3 M5 17 A2 2 0 1 0 5 21 A2 2 0 1 0 5 17 M19 17 A2 2 0 1 0 19 21 A2 2 0 1 0 19 17 M12 7 L12 9.5 M6.5 17.6 L10.2 13.8 M17.5 17.6 L13.8 13.8",
        "cable": "M9 3 L9 7 M15 3 L15 7 M6 7 L18 7 L18 11 A6 6 0 0 1 6 11 Z M12 17 L12 21",
        "warehouse": "M3 21 L3 9 L12 4 L21 9 L21 21 M7 21 L7 12 L17 12 L17 21 M7 15.5 L17 15.5 M7 18.5 L17 18.5",
        "print": "M7 9 L7 3 L17 3 L17 9 M7 17 L4 17 L4 9 L20 9 L20 17 L17 17 M7 14 L17 14 L17 21 L7 21 Z",
        "devices": "M3 5 L15 5 L15 19 L3 19 Z M17.5 9 L21 9 L21 19 L17.5 19 Z M8 16.5 L10 16.5",
        "display": "M3 4 L21 4 L21 16 L3 16 Z M8.5 20 L15.5 20 M12 16 L12 20",
        "loyalty": "M3 12 L12 3 L20 3 L21 4 L21 12 L12 21 Z M16.5 6.5 A1 1 0 1 0 16.5 8.5 A1 1 0 1 0 16.5 6.5 M11.5 16 L8.6 13.2 C7.6 12.2 8.8 10.4 10.2 11.3 L11.5 12.4 L12.8 11.3 C14.2 10.4 15.4 12.2 14.4 13.2 Z",
        "notifications": "M6 17 L18 17 C16.8 15.8 16.5 14.5 16.5 12.5 L16.5 10 A4.5 4.5 0 0 0 7.5 10 L7.5 12.5 C7.5 14.5 7.2 15.8 6 17 Z M10 19.5 A2 2 0 0 0 14 19.5 M3.5 9 C3.8 6.8 4.8 5 6.3 3.8 M20.5 9 C20.2 6.8 19.2 5 17.7 3.8"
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
