import QtQuick
import Tillora.Widgets

// Dragging moves the window, a double tap maximises or restores it. The handlers watch from above the
// child, so the strip works over any header content.
Item {
    id: area
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }

    Item {
        anchors.fill: parent
        z: 1
        TapHandler {
            gesturePolicy: TapHandler.DragThreshold
            onDoubleTapped: WindowControls.maximizeOrRestore()
        }
        DragHandler {
            target: null
            onActiveChanged: if (active) WindowControls.startDrag()
        }
    }
}
