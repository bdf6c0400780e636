pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tillora.Core
import Tillora.Widgets

// The checkout's own line icons (banknote, QR code, payments, check circle); any other name is drawn by
// AppIcon.
Item {
    id: icon
    property string name
    property real size: TilloraTheme.iconSize
    property color color: TilloraTheme.text

    readonly property var ownPaths: ({
        "banknote": "M3 7 L21 7 L21 17 L3 17 Z M12 9.5 A2.5 2.5 0 1 0 12 14.5 A2.5 2.5 0 1 0 12 9.5 M6 10 L6 14 M18 10 L18 14",
        "qrcode": "M4 4 L10 4 L10 10 L4 10 Z M14 4 L20 4 L20 10 L14 10 Z M4 14 L10 14 L10 20 L4 20 Z M6.5 6.5 L7.5 6.5 M16.5 6.5 L17.5 6.5 M6.5 16.5 L7.5 16.5 M14 14 L16 14 L16 16 M20 14 L20 16 M14 18 L14 20 L16 20 M18 18 L20 18 L20 20",
        "payments": "M2 8 L18 8 L18 17 L2 17 Z M10 10.5 A2 2 0 1 0 10 14.5 A2 2 0 1 0 10 10.5 M6 5 L22 5 L22 14",
        "check-circle": "M12 3 A9 9 0 1 0 12 21 A9 9 0 1 0 12 3 M8 12.5 L11 15.5 L16.5 9.5"
    })
    readonly property bool own: ownPaths[name] !== undefined

    implicitWidth: size
    implicitHeight: size

    Shape {
        visible: icon.own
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
            PathSvg { path: icon.ownPaths[icon.name] ?? "" }
        }
    }
    AppIcon {
        visible: !icon.own
        anchors.centerIn: parent
        name: icon.own ? "" : icon.name
        size: icon.size
        color: icon.color
    }
}
