pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Pane

// A right-hand side pane with a handle on its left edge: drag the handle to widen or narrow the pane,
// tap its button (or double-tap the strip) to make it widest or return it to its initial width. The
// width is remembered per `paneId`. The pane is as wide as the handle plus the content, which is
// exactly `effectiveWidth` wide and as tall as the pane.
Item {
    id: pane

    property alias paneId: widths.paneId
    property alias minimumWidth: widths.minimumWidth
    property alias maximumWidth: widths.maximumWidth
    property alias initialWidth: widths.initialWidth
    // The width of the layout that holds the pane and its neighbour.
    property alias availableWidth: widths.availableWidth
    readonly property alias effectiveWidth: widths.effectiveWidth
    readonly property ResizablePaneState paneState: widths
    // The content's place, for content that moves in and out of the pane.
    readonly property alias paneContent: slot
    default property alias content: slot.data

    implicitWidth: handle.width + widths.effectiveWidth

    ResizablePaneState {
        id: widths
    }

    Item {
        id: handle
        objectName: "paneHandle"
        width: widths.active ? 16 : 10
        height: parent.height
        z: 1
        Behavior on width {
            NumberAnimation { duration: 120 }
        }

        Rectangle {
            anchors.fill: parent
            color: TilloraTheme.primary
            opacity: widths.active ? 0.12 : 0
        }
        Rectangle {
            width: widths.active ? 2 : 1
            height: parent.height
            color: widths.active ? TilloraTheme.primary : TilloraTheme.cardBorder
        }

        HoverHandler {
            cursorShape: Qt.SizeHorCursor
            onHoveredChanged: widths.hovered = hovered
        }
        // The whole strip takes every touch: nothing reaches what lies behind it.
        MouseArea {
            id: strip
            objectName: "paneStrip"
            anchors.fill: parent
            preventStealing: true
            // Scene positions: the handle itself moves while the pane changes width.
            property real lastSceneX: 0
            property real pressSceneX: 0
            onPressed: mouse => {
                pressSceneX = mapToItem(null, mouse.x, 0).x
                lastSceneX = pressSceneX
            }
            onPositionChanged: mouse => {
                if (!pressed)
                    return
                const sceneX = mapToItem(null, mouse.x, 0).x
                if (!widths.dragging) {
                    if (Math.abs(sceneX - pressSceneX) < Qt.styleHints.startDragDistance)
                        return
                    widths.beginDrag()
                }
                widths.dragBy(sceneX - lastSceneX)
                lastSceneX = sceneX
            }
            onReleased: widths.endDrag()
            onCanceled: widths.endDrag()
            onDoubleClicked: widths.toggle()
        }

        Column {
            anchors.centerIn: parent
            spacing: TilloraTheme.spacingS

            T.AbstractButton {
                id: toggleButton
                objectName: "paneToggle"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 26
                height: 26
                hoverEnabled: true
                opacity: widths.active ? 1 : 0.35
                Behavior on opacity {
                    NumberAnimation { duration: 120 }
                }
                onClicked: widths.toggle()

                Controls.ToolTip.visible: hovered
                Controls.ToolTip.text: widths.toggleToolTip
                Controls.ToolTip.delay: 500

                background: Rectangle {
                    radius: width / 2
                    color: TilloraTheme.surface
                    border.width: 1
                    border.color: widths.active ? TilloraTheme.primary : TilloraTheme.outlinedButtonBorder
                }
                contentItem: Item {
                    PaneGlyph {
                        anchors.centerIn: parent
                        size: 16
                        name: widths.atCeiling ? "together" : "apart"
                        color: widths.active ? TilloraTheme.primary : TilloraTheme.text
                    }
                }
            }
            PaneGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "grip"
                size: widths.active ? 20 : 16
                color: widths.active ? TilloraTheme.primary : TilloraTheme.textFaint
            }
        }
    }

    Item {
        id: slot
        objectName: "paneContent"
        x: handle.width
        width: widths.effectiveWidth
        height: parent.height
    }
}
