pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// The top strip of the display window: invisible until the mouse is over it, then a dark gradient
// with a grip and the hint. Dragging moves the window, a double click toggles full screen. It takes
// every press in its area, so the guests' view below never sees them.
Item {
    id: bar
    // Null in screenshots: the bar then only shows.
    property SecondWindowPlacer placer
    property bool hovered: false

    MouseArea {
        id: area
        objectName: "dragBarArea"
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        onEntered: bar.hovered = true
        onExited: bar.hovered = false
        onPressed: { if (bar.placer) bar.placer.beginDrag() }
        onPositionChanged: { if (area.pressed && bar.placer) bar.placer.updateDrag() }
        onReleased: { if (bar.placer) bar.placer.endDrag() }
        onCanceled: { if (bar.placer) bar.placer.endDrag() }
        onDoubleClicked: { if (bar.placer) bar.placer.toggleFullscreen() }
    }

    Rectangle {
        objectName: "dragBarHint"
        anchors.fill: parent
        opacity: bar.hovered ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 150 }
        }
        gradient: Gradient {
            GradientStop { position: 0; color: TilloraTheme.scrim }
            GradientStop { position: 1; color: "transparent" }
        }

        Row {
            anchors.centerIn: parent
            spacing: TilloraTheme.spacingS
            Grid {
                anchors.verticalCenter: parent.verticalCenter
                columns: 3
                spacing: 3
                Repeater {
                    model: 6
                    Rectangle {
                        width: 4
                        height: 4
                        radius: 2
                        color: TilloraTheme.onPrimary
                    }
                }
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("Kéo để di chuyển  •  Nhấp đúp để phóng to / thu nhỏ")
                color: TilloraTheme.onPrimary
            }
        }
    }
}
