pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tillora.Core

// The online module's line icons (sections, channels, buckets), drawn in one colour on a 24-unit grid
// and scaled to `size`. An unknown name draws the globe.
Item {
    id: icon
    property string name
    property real size: TilloraTheme.iconSize
    property color color: TilloraTheme.text

    readonly property var paths: ({
        "globe": "M12 3 A9 9 0 1 0 12 21 A9 9 0 1 0 12 3 M3 12 L21 12 M12 3 C8.5 6.5 8.5 17.5 12 21 M12 3 C15.5 6.5 15.5 17.5 12 21",
        "language": "M12 3 A9 9 0 1 0 12 21 A9 9 0 1 0 12 3 M3.6 9 L20.4 9 M3.6 15 L20.4 15 M12 3 C8.5 6.5 8.5 17.5 12 21 M12 3 C15.5 6.5 15.5 17.5 12 21",
        "dashboard": "M4 4 L11 4 L11 12 L4 12 Z M13 4 L20 4 L20 9 L13 9 Z M13 11 L20 11 L20 20 L13 20 Z M4 14 L11 14 L11 20 L4 20 Z",
        "receipt": "M6 3 L18 3 L18 21 L15.5 19.5 L13 21 L10.5 19.5 L8 21 L6 19.5 Z M9 8 L15 8 M9 12 L15 12 M9 16 L13 16",
        "inventory": "M3 7 L12 3 L21 7 L21 17 L12 21 L3 17 Z M3 7 L12 11 L21 7 M12 11 L12 21",
        "bank": "M3 9 L12 4 L21 9 Z M5 9 L5 17 M9.5 9 L9.5 17 M14.5 9 L14.5 17 M19 9 L19 17 M3 20 L21 20",
        "settings": "M12 8.5 A3.5 3.5 0 1 0 12 15.5 A3.5 3.5 0 1 0 12 8.5 M12 2.5 L12 5.5 M12 18.5 L12 21.5 M2.5 12 L5.5 12 M18.5 12 L21.5 12 M5.3 5.3 L7.4 7.4 M16.6 16.6 L18.7 18.7 M5.3 18.7 L7.4 16.6 M16.6 7.4 L18.7 5.3",
        "forum": "M3 4 L15 4 L15 12.5 L8.5 12.5 L5 15.5 L5 12.5 L3 12.5 Z M17.5 8 L21 8 L21 16.5 L19 16.5 L19 19.5 L15.5 16.5 L9 16.5 L9 14.5",
        "storefront": "M4 9 L5.5 4 L18.5 4 L20 9 Z M5 9 L5 20 L19 20 L19 9 M10 20 L10 14 L14 14 L14 20",
        "musicNote": "M11.5 18 L11.5 5 L19 3.5 L19 15.5 M6.5 18 A2.5 2.5 0 1 0 11.5 18 A2.5 2.5 0 1 0 6.5 18 M14 15.5 A2.5 2.5 0 1 0 19 15.5 A2.5 2.5 0 1 0 14 15.5",
        "shoppingBag": "M5 8 L19 8 L18 21 L6 21 Z M9 10 L9 6.5 A3 3 0 0 1 15 6.5 L15 10",
        "mall": "M4 8 L20 8 L19 20 L5 20 Z M8.5 8 L8.5 6 A3.5 3.5 0 0 1 15.5 6 L15.5 8 M9 13 L15 13",
        "fastFood": "M4 11 C4 5.5 20 5.5 20 11 Z M3.5 14 L20.5 14 M5 17 L19 17 L18 20 L6 20 Z",
        "facebook": "M12 3 A9 9 0 1 0 12 21 A9 9 0 1 0 12 3 M13.5 21 L13.5 11 A2 2 0 0 1 15.5 9 L16.5 9 M10.5 13 L16 13",
        "camera": "M4 7 L8 7 L9.5 5 L14.5 5 L16 7 L20 7 L20 19 L4 19 Z M12 9.5 A3.5 3.5 0 1 0 12 16.5 A3.5 3.5 0 1 0 12 9.5",
        "chatBubble": "M4 5 L20 5 L20 16 L10 16 L6 19.5 L6 16 L4 16 Z",
        "pendingActions": "M8.5 3.5 L15.5 3.5 L15.5 6 L8.5 6 Z M8 5 L5 5 L5 21 L11 21 M16 5 L19 5 L19 11 M17 13 A4 4 0 1 0 17 21 A4 4 0 1 0 17 13 M17 15 L17 17 L18.5 18.5",
        "checkCircle": "M12 3 A9 9 0 1 0 12 21 A9 9 0 1 0 12 3 M8 12.5 L11 15.5 L16.5 9.5",
        "truck": "M2.5 6 L14 6 L14 16 L2.5 16 Z M14 9.5 L18 9.5 L21.5 13 L21.5 16 L14 16 M6.5 16 A2 2 0 1 0 6.5 20 A2 2 0 1 0 6.5 16 M17.5 16 A2 2 0 1 0 17.5 20 A2 2 0 1 0 17.5 16",
        "doneAll": "M2.5 12.5 L7 17 L15.5 7.5 M10.5 15 L12.5 17 L21 7.5",
        "linkOff": "M9 7 L7.5 7 A5 5 0 0 0 7.5 17 L9 17 M15 7 L16.5 7 A5 5 0 0 1 18.2 16.7 M8 12 L10.5 12 M4 4 L20 20",
        "inbox": "M3 13 L7.5 13 L9 16 L15 16 L16.5 13 L21 13 M3 13 L6 5 L18 5 L21 13 L21 20 L3 20 Z"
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
            PathSvg { path: icon.paths[icon.name] ?? icon.paths["globe"] }
        }
    }
}
