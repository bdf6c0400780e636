pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tillora.Core

// The pane handle's glyphs, drawn on a 24-unit grid like the kit's icons: "apart" (widen),
// "together" (narrow) and "grip" (drag here).
Item {
    id: glyph
    property string name
    property real size: TilloraTheme.iconSize
    property color color: TilloraTheme.text

    readonly property var paths: ({
        "apart": "M2.5 12 L9.5 12 M5.5 8.5 L2.5 12 L5.5 15.5 M14.5 12 L21.5 12 M18.5 8.5 L21.5 12 L18.5 15.5",
        "together": "M2.5 12 L9.5 12 M6.5 8.5 L9.5 12 L6.5 15.5 M14.5 12 L21.5 12 M17.5 8.5 L14.5 12 L17.5 15.5",
        "grip": "M9 5 L9 5.2 M15 5 L15 5.2 M9 9.6 L9 9.8 M15 9.6 L15 9.8 M9 14.2 L9 14.4 M15 14.2 L15 14.4 "
                + "M9 18.8 L9 19 M15 18.8 L15 19"
    })

    implicitWidth: size
    implicitHeight: size

    Shape {
        anchors.centerIn: parent
        width: 24
        height: 24
        scale: glyph.size / 24
        antialiasing: true
        ShapePath {
            strokeColor: glyph.color
            strokeWidth: glyph.name === "grip" ? 2.6 : 1.9
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: glyph.paths[glyph.name] ?? "" }
        }
    }
}
