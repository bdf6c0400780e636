pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tillora.Core

// The line icons of the notification settings that the kit lacks, drawn like AppIcon's on a 24-unit grid.
Item {
    id: icon
    property string name
    property real size: TilloraTheme.iconSize
    property color color: TilloraTheme.text

    readonly property var paths: ({
        "play": "M12 3 A9 9 0 1 0 12 21 A9 9 0 1 0 12 3 M10 8.5 L15.5 12 L10 15.5 Z",
        "volume": "M4 9.5 L7.5 9.5 L12 5.5 L12 18.5 L7.5 14.5 L4 14.5 Z M15 9 C16.3 10.5 16.3 13.5 15 15 M17.5 6.5 C20.2 9.5 20.2 14.5 17.5 17.5",
        "save": "M5 4 L16 4 L20 8 L20 20 L5 20 Z M8 4 L8 9 L15 9 L15 4 M8 20 L8 14 L17 14 L17 20"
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
