pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tillora.Core

// The QR/barcode scanner glyph of search boxes; not interactive.
Item {
    id: root
    property real size: 20
    property color color: TilloraTheme.text
    // Handed over by the screens; not used.
    property var scanCallback
    property string label

    width: size
    height: size

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: root.color
            strokeWidth: Math.max(1, root.size / 12)
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            // Four corner brackets ...
            PathMove { x: root.size * 0.1; y: root.size * 0.32 }
            PathLine { x: root.size * 0.1; y: root.size * 0.1 }
            PathLine { x: root.size * 0.32; y: root.size * 0.1 }
            PathMove { x: root.size * 0.68; y: root.size * 0.1 }
            PathLine { x: root.size * 0.9; y: root.size * 0.1 }
            PathLine { x: root.size * 0.9; y: root.size * 0.32 }
            PathMove { x: root.size * 0.9; y: root.size * 0.68 }
            PathLine { x: root.size * 0.9; y: root.size * 0.9 }
            PathLine { x: root.size * 0.68; y: root.size * 0.9 }
            PathMove { x: root.size * 0.32; y: root.size * 0.9 }
            PathLine { x: root.size * 0.1; y: root.size * 0.9 }
            PathLine { x: root.size * 0.1; y: root.size * 0.68 }
            // ... and the scan line across the middle.
            PathMove { x: root.size * 0.22; y: root.size * 0.5 }
            PathLine { x: root.size * 0.78; y: root.size * 0.5 }
        }
    }
}
