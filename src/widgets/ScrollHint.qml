pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// Shows that a Flickable scrolls: a thin bar along its right edge and a fade over the edge where more
// content waits (sideways: the bar along the bottom, fades at the left and right). Place it as a
// sibling over the flickable (same geometry).
Item {
    id: hint
    required property Flickable flickable
    property int orientation: Qt.Vertical
    readonly property bool across: orientation === Qt.Horizontal
    readonly property real extent: across ? flickable.width : flickable.height
    readonly property real contentExtent: across ? flickable.contentWidth : flickable.contentHeight
    readonly property real position: across ? flickable.contentX : flickable.contentY
    readonly property bool scrolls: contentExtent > extent + 1
    readonly property bool moreBelow: scrolls && position + extent < contentExtent - 1
    readonly property bool moreAbove: scrolls && position > 1
    property color fadeColor: TilloraTheme.surface

    x: flickable.x
    y: flickable.y
    width: flickable.width
    height: flickable.height
    visible: scrolls

    // Over the start edge (top, or left sideways).
    Rectangle {
        objectName: "scrollFadeTop"
        visible: hint.moreAbove
        width: hint.across ? 16 : parent.width
        height: hint.across ? parent.height : 16
        gradient: Gradient {
            orientation: hint.across ? Gradient.Horizontal : Gradient.Vertical
            GradientStop { position: 0; color: hint.fadeColor }
            GradientStop { position: 1; color: Qt.rgba(hint.fadeColor.r, hint.fadeColor.g, hint.fadeColor.b, 0) }
        }
    }
    // Over the end edge (bottom, or right sideways).
    Rectangle {
        objectName: "scrollFadeBottom"
        visible: hint.moreBelow
        x: hint.across ? parent.width - width : 0
        y: hint.across ? 0 : parent.height - height
        width: hint.across ? 24 : parent.width
        height: hint.across ? parent.height : 24
        gradient: Gradient {
            orientation: hint.across ? Gradient.Horizontal : Gradient.Vertical
            GradientStop { position: 0; color: Qt.rgba(hint.fadeColor.r, hint.fadeColor.g, hint.fadeColor.b, 0) }
            GradientStop { position: 1; color: hint.fadeColor }
        }
    }
    Rectangle {
        objectName: "scrollBar"
        readonly property real ratio: hint.extent / Math.max(1, hint.contentExtent)
        readonly property real length: Math.max(24, hint.extent * ratio)
        readonly property real offset: (hint.extent - length) * Math.min(1, Math.max(0, hint.position
                / Math.max(1, hint.contentExtent - hint.extent)))
        x: hint.across ? offset : parent.width - width
        y: hint.across ? parent.height - height : offset
        width: hint.across ? length : 4
        height: hint.across ? 4 : length
        radius: 2
        color: TilloraTheme.textFaint
    }
}
