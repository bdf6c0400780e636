pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tillora.Core

// An indeterminate circular spinner in the brand colour.
Item {
    id: spinner
    property real size: 26
    property color color: TilloraTheme.primary
    width: size
    height: size

    Shape {
        id: arc
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: spinner.color
            strokeWidth: 2.6
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.size / 2
                centerY: spinner.size / 2
                radiusX: (spinner.size - 2.6) / 2
                radiusY: (spinner.size - 2.6) / 2
                startAngle: 0
                sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.visible
        }
    }
}
