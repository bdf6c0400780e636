pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// Four small circles in a row; the first `filled` are filled.
Row {
    id: dots
    property int filled: 0
    property int length: 4

    spacing: TilloraTheme.spacingM

    Repeater {
        model: dots.length
        delegate: Rectangle {
            required property int index
            width: 14
            height: 14
            radius: 7
            color: index < dots.filled ? TilloraTheme.primary : "transparent"
            border.width: 1.5
            border.color: index < dots.filled ? TilloraTheme.primary : TilloraTheme.outlinedButtonBorder
            Behavior on color { ColorAnimation { duration: TilloraTheme.lowEnd ? 0 : 90 } }
        }
    }
}
