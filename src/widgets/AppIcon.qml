pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tillora.Core

// A line icon by name, drawn in one colour on a 24-unit grid and scaled to `size`.
Item {
    id: icon
    property string name
    property real size: TilloraTheme.iconSize
    property color color: TilloraTheme.text

    readonly property var paths: ({
        "back": "M15 5 L8 12 L15 19",
        "close": "M6 6 L18 18 M18 6 L6 18",
        "check": "M5 12.5 L10 17 L19 7",
        "lock": "M6 11 L18 11 L18 20 L6 20 Z M8.5 11 L8.5 8 A3.5 3.5 0 0 1 15.5 8 L15.5 11 M12 14.5 L12 16.5",
        "unlock": "M6 11 L18 11 L18 20 L6 20 Z M8.5 11 L8.5 7 A3.5 3.5 0 0 1 15.5 7 L15.5 8 M12 14.5 L12 16.5",
        "calendar": "M4 6 L20 6 L20 20 L4 20 Z M4 10 L20 10 M8 3.5 L8 7.5 M16 3.5 L16 7.5",
        "clock": "M12 3 A9 9 0 1 0 12 21 A9 9 0 1 0 12 3 M12 7 L12 12 L15.5 14",
        "forward": "M9 5 L16 12 L9 19",
        "dropDown": "M7 10 L12 15 L17 10",
        "refresh": "M19 12 A7 7 0 1 1 16.9 7 M17.5 3.5 L17.5 7.5 L13.5 7.5",
        "hourglass": "M7 3 L17 3 M7 21 L17 21 M8 3 C8 8 12 10 12 12 C12 14 8 16 8 21 M16 3 C16 8 12 10 12 12 C12 14 16 16 16 21",
        "expand": "M7 10 L12 15 L17 10",
        "search": "M10.5 4 A6.5 6.5 0 1 0 10.5 17 A6.5 6.5 0 1 0 10.5 4 M15.3 15.3 L20 20",
        "globe": "M12 3 A9 9 0 1 0 12 21 A9 9 0 1 0 12 3 M3 12 L21 12 M12 3 C8.5 6.5 8.5 17.5 12 21 M12 3 C15.5 6.5 15.5 17.5 12 21",
        "store": "M4 9 L5.5 4 L18.5 4 L20 9 Z M5 9 L5 20 L19 20 L19 9 M10 20 L10 14 L14 14 L14 20",
        "person": "M12 4 A4 4 0 1 0 12 12 A4 4 0 1 0 12 4 M4.5 20 C5.5 16.5 8.5 14.5 12 14.5 C15.5 14.5 18.5 16.5 19.5 20",
        "shield": "M12 3 L19 6 L19 11 C19 15.5 16 19 12 21 C8 19 5 15.5 5 11 L5 6 Z M9 12 L11 14 L15 10",
        "logout": "M10 4 L5 4 L5 20 L10 20 M14 8 L18 12 L14 16 M18 12 L9 12",
        "settings": "M12 8.5 A3.5 3.5 0 1 0 12 15.5 A3.5 3.5 0 1 0 12 8.5 M12 2.5 L12 5.5 M12 18.5 L12 21.5 M2.5 12 L5.5 12 M18.5 12 L21.5 12 M5.3 5.3 L7.4 7.4 M16.6 16.6 L18.7 18.7 M5.3 18.7 L7.4 16.6 M16.6 7.4 L18.7 5.3",
        "info": "M12 3 A9 9 0 1 0 12 21 A9 9 0 1 0 12 3 M12 11 L12 16.5 M12 7.5 L12 8",
        "alert": "M12 3.5 L21.5 20 L2.5 20 Z M12 10 L12 14 M12 17 L12 17.5",
        "grid": "M4 4 L10 4 L10 10 L4 10 Z M14 4 L20 4 L20 10 L14 10 Z M4 14 L10 14 L10 20 L4 20 Z M14 14 L20 14 L20 20 L14 20 Z",
        "tablet": "M6 3 L18 3 L18 21 L6 21 Z M10.5 18 L13.5 18",
        "qr": "M4 4 L10 4 L10 10 L4 10 Z M14 4 L20 4 L20 10 L14 10 Z M4 14 L10 14 L10 20 L4 20 Z M14 14 L16 14 M19 14 L20 14 M14 17 L20 17 M14 20 L16 20 M19 20 L20 20",
        "key": "M8 10 A4 4 0 1 0 8 18 A4 4 0 1 0 8 10 M11 12 L20 12 L20 15 M17 12 L17 14",
        "bell": "M6 17 L18 17 C16.8 15.8 16.5 14.5 16.5 12.5 L16.5 10 A4.5 4.5 0 0 0 7.5 10 L7.5 12.5 C7.5 14.5 7.2 15.8 6 17 Z M10 19.5 A2 2 0 0 0 14 19.5 M12 4 L12 5.5",
        "power": "M12 3.5 L12 11.5 M7.5 6.5 A7 7 0 1 0 16.5 6.5",
        "download": "M12 4 L12 15 M7.5 10.5 L12 15 L16.5 10.5 M5 19.5 L19 19.5",
        "update": "M19 12 A7 7 0 1 1 16.9 7 M17.5 3.5 L17.5 7.5 L13.5 7.5 M12 9 L12 15 M9.5 12.5 L12 15 L14.5 12.5",
        "attach": "M16.5 7 L9 14.5 A2 2 0 0 0 11.8 17.3 L19 10 A4 4 0 0 0 13.3 4.3 L6 11.6 A6 6 0 0 0 14.5 20",
        "document": "M6 3 L14 3 L19 8 L19 21 L6 21 Z M14 3 L14 8 L19 8 M9 13 L16 13 M9 17 L16 17",
        "image-off": "M4 5 L20 5 L20 19 L4 19 Z M4 15 L9 10 L13 14 M3 3 L21 21",
        "bar-chart": "M4 20 L20 20 M7 20 L7 12 M12 20 L12 5 M17 20 L17 9",
        // Table service.
        "card": "M3 6 L21 6 L21 18 L3 18 Z M3 10 L21 10 M6 14.5 L10 14.5",
        "receipt": "M6 3 L18 3 L18 21 L15.5 19.5 L13 21 L10.5 19.5 L8 21 L6 19.5 Z M9 8 L15 8 M9 12 L15 12 M9 16 L13 16",
        "chair": "M7 3 L7 21 M7 13 L17 13 L17 21 M7 8 L13 8",
        "add": "M12 5 L12 19 M5 12 L19 12",
        "minus": "M5 12 L19 12",
        "cart": "M3 4 L6 4 L8.5 15 L18 15 L20.5 7 L7 7 M9.5 18.5 A1.5 1.5 0 1 0 9.5 21.5 A1.5 1.5 0 1 0 9.5 18.5 M17 18.5 A1.5 1.5 0 1 0 17 21.5 A1.5 1.5 0 1 0 17 18.5",
        "phone": "M7 3.5 L10 3.5 L11.5 8 L9.5 9.5 C10.5 11.8 12.2 13.5 14.5 14.5 L16 12.5 L20.5 14 L20.5 17 C20.5 18.8 19 20.3 17.2 20.2 C10 19.6 4.4 14 3.8 6.8 C3.7 5 5.2 3.5 7 3.5 Z",
        "gift": "M4 9 L20 9 L20 13 L4 13 Z M5.5 13 L5.5 21 L18.5 21 L18.5 13 M12 9 L12 21 M12 9 C10.5 5 6.5 5 7.5 7.5 C8.2 9 12 9 12 9 M12 9 C13.5 5 17.5 5 16.5 7.5 C15.8 9 12 9 12 9",
        "kitchen": "M7.5 13.5 A3.5 3.5 0 0 1 8 6.6 A4.2 4.2 0 0 1 16 6.6 A3.5 3.5 0 0 1 16.5 13.5 L16.5 20 L7.5 20 Z M7.5 16.5 L16.5 16.5",
        "ticket": "M3 7 L21 7 L21 10 A2 2 0 0 0 21 14 L21 17 L3 17 L3 14 A2 2 0 0 0 3 10 Z M14.5 8.5 L14.5 10 M14.5 11.5 L14.5 12.5 M14.5 14 L14.5 15.5",
        "list-remove": "M4 7 L15 7 M4 12 L15 12 M4 17 L10 17 M14 17 L21 17",
        "collapse": "M6 15 L12 9 L18 15",
        "circle": "M12 4 A8 8 0 1 0 12 20 A8 8 0 1 0 12 4",
        "percent": "M18 6 L6 18 M7.5 5 A2.5 2.5 0 1 0 7.5 10 A2.5 2.5 0 1 0 7.5 5 M16.5 14 A2.5 2.5 0 1 0 16.5 19 A2.5 2.5 0 1 0 16.5 14",
        "print": "M7 9 L7 3 L17 3 L17 9 M7 17 L4 17 L4 9 L20 9 L20 17 L17 17 M7 14 L17 14 L17 21 L7 21 Z",
        "move": "M4 12 L17 12 M13 8 L17 12 L13 16 M20 5 L20 19",
        "merge": "M6 4 L6 8 C6 12 12 12 12 15 L12 20 M18 4 L18 8 C18 12 12 12 12 15 M9 17 L12 20 L15 17",
        "split": "M12 4 L12 8 C12 11 6 11 6 15 L6 20 M12 8 C12 11 18 11 18 15 L18 20 M3.5 17.5 L6 20 L8.5 17.5 M15.5 17.5 L18 20 L20.5 17.5",
        "edit": "M4 20 L8.5 19 L19 8.5 L15.5 5 L5 15.5 Z M13.5 7 L17 10.5",
        "tag": "M3 12 L12 3 L20 3 L21 4 L21 12 L12 21 Z M16.5 6.5 A1 1 0 1 0 16.5 8.5 A1 1 0 1 0 16.5 6.5",
        "return": "M9 5 L4 10 L9 15 M4 10 L14.5 10 A5 5 0 0 1 14.5 20 L10 20",
        "image": "M4 5 L20 5 L20 19 L4 19 Z M4 16 L9 11 L13 15 L16 12 L20 16 M15.5 7.5 A1.5 1.5 0 1 0 15.5 10.5 A1.5 1.5 0 1 0 15.5 7.5",
        "arrow-in": "M17 7 L7 17 M7 9 L7 17 L15 17",
        "arrow-out": "M7 17 L17 7 M9 7 L17 7 L17 15",
        "trash": "M5 7 L19 7 M10 7 L10 4 L14 4 L14 7 M7 7 L8 20 L16 20 L17 7 M10 11 L10 16 M14 11 L14 16",
        "eye-off": "M3 12 Q12 4 21 12 Q12 20 3 12 Z M12 10 A2 2 0 1 0 12 14 A2 2 0 1 0 12 10 M4 4 L20 20",
        "wand": "M4 20 L15 9 M13 7 L17 11 M18 3 L18 6 M16.5 4.5 L19.5 4.5 M8 4 L8 6 M7 5 L9 5"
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
