pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// Shows that a Flickable scrolls: a thin bar along its right edge and a fade over the edge where more
// content waits. Place it as a sibling over the flickable (same geometry).
Item {
    id: hint
    required property Flickable flickable
    readonly property bool scrolls: flickable.contentHeight > flickable.height + 1
    readonly property bool moreBelow: scrolls && flickable.contentY + flickable.height < flickable.contentHeight - 1
    readonly property bool moreAbove: scrolls && flickable.contentY > 1
    property color fadeColor: TilloraTheme.surface

    x: flickable.x
    y: flickable.y
    width: flickable.width
    height: flickable.height
    visible: scrolls

    Rectangle {
        objectName: "scrollFadeTop"
        width: parent.width
        height: 16
        visible: hint.moreAbove
        gradient: Gradient {
            GradientStop { position: 0; color: hint.fadeColor }
            GradientStop { position: 1; color: Qt.rgba(hint.fadeColor.r, hint.fadeColor.g, hint.fadeColor.b, 0) }
        }
    }
    Rectangle {
        objectName: "scrollFadeBottom"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 24
        visible: hint.moreBelow
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(hint.fadeColor.r, hint.fadeColor.g, hint.fadeColor.b, 0) }
            GradientStop { position: 1; color: hint.fadeColor }
        }
    }
    Rectangle {
        objectName: "scrollBar"
        anchors.right: parent.right
        width: 4
        radius: 2
        color: TilloraTheme.textFaint
        readonly property real ratio: hint.flickable.height / Math.max(1, hint.flickable.contentHeight)
        height: Math.max(24, hint.height * ratio)
        y: (hint.height - height) * Math.min(1, Math.max(0, hint.flickable.contentY
                / Math.max(1, hint.flickable.contentHeight - hint.flickable.height)))
    }
}
