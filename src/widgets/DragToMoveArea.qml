import QtQuick
import Tillora.Widgets

// Dragging moves the window, a double tap maximises or restores it: anywhere on the strip that is not
// a control of its own (texts and pictures included). The handlers lie beneath the content, so the
// strip's buttons and menus still take their presses.
Item {
    id: area
    default property alias content: holder.data

    Item {
        anchors.fill: parent
        TapHandler {
            gesturePolicy: TapHandler.DragThreshold
            onDoubleTapped: WindowControls.maximizeOrRestore()
        }
        DragHandler {
            target: null
            onActiveChanged: if (active) WindowControls.startDrag()
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
