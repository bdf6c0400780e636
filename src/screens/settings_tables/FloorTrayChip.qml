pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Screens.SettingsTables

// A table in the tray, dragged onto the canvas. While it is dragged its image travels in `dragLayer`,
// held at the point where it was grabbed, and the chip left behind fades. `dragMoved` and `dropped`
// give scene positions: the pointer, and the image's top-left corner (where the table's corner lands).
Item {
    id: slot
    objectName: "floorTray_" + code
    required property string tableId
    required property string code
    required property string seatsText
    required property Item dragLayer
    signal dragMoved(point pointer)
    signal dropped(point pointer, point corner)

    width: 70
    height: 54

    FloorTableChip {
        anchors.fill: parent
        code: slot.code
        seatsText: slot.seatsText
        opacity: dragArea.dragging ? 0.3 : 1
    }

    FloorTableChip {
        id: dragImage
        objectName: "floorTrayDragImage"
        parent: slot.dragLayer
        width: slot.width
        height: slot.height
        code: slot.code
        seatsText: slot.seatsText
        visible: dragArea.dragging
    }

    MouseArea {
        id: dragArea
        anchors.fill: parent
        preventStealing: true
        property point grab
        property point start
        property bool dragging: false

        function follow(mouse) {
            const p = slot.dragLayer.mapFromItem(dragArea, mouse.x, mouse.y)
            dragImage.x = p.x - grab.x
            dragImage.y = p.y - grab.y
        }
        onPressed: (mouse) => {
            grab = Qt.point(mouse.x, mouse.y)
            start = mapToItem(null, mouse.x, mouse.y)
            dragging = false
        }
        onPositionChanged: (mouse) => {
            const scene = mapToItem(null, mouse.x, mouse.y)
            if (!dragging && Math.abs(scene.x - start.x) + Math.abs(scene.y - start.y) < 4)
                return
            dragging = true
            follow(mouse)
            slot.dragMoved(scene)
        }
        onReleased: (mouse) => {
            if (!dragging)
                return
            follow(mouse)
            dragging = false
            slot.dropped(mapToItem(null, mouse.x, mouse.y), dragImage.mapToItem(null, 0, 0))
        }
        onCanceled: dragging = false
    }
}
