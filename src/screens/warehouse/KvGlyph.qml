pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tillora.Core

// The kit's own glyphs on a 24-unit grid: the filter funnel (outlined or filled) and the inbox.
Item {
    id: glyph
    property string name
    property bool filled: false
    property real size: TilloraTheme.iconSize
    property color color: TilloraTheme.textMuted

    readonly property var paths: ({
        "filter": "M4 5 L20 5 L14 12.5 L14 19 L10 17 L10 12.5 Z",
        "inbox": "M4 13 L4 19 L20 19 L20 13 L16.5 5 L7.5 5 Z M4 13 L9 13 L10 15.5 L14 15.5 L15 13 L20 13"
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
            strokeWidth: 1.9
            fillColor: glyph.filled ? glyph.color : "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: glyph.paths[glyph.name] ?? "" }
        }
    }
}
