pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings
import Tillora.Screens.SettingsTables

// The floor plan editor: the zone rail at the left; at the right the chosen zone's canvas with its
// tray of tables not placed yet, or (for "Tất cả") every table by zone, read-only. Tray chips are
// dragged onto the canvas; placed chips are dragged to move them and double-tapped to take them off.
Item {
    id: editor
    objectName: "floorPlanEditor"
    required property FloorPlanEditorState state

    // A tray chip is being dragged over the canvas.
    property bool trayDragOver: false

    AppSpinner {
        objectName: "floorPlanSpinner"
        anchors.centerIn: parent
        visible: editor.state.loading
    }

    InlineMessage {
        objectName: "floorPlanError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        height: implicitHeight
        visible: !editor.state.loading && editor.state.failed
        text: editor.state.errorText
        error: true
        retryable: true
        onRetry: editor.state.reload()
    }

    Item {
        id: content
        anchors.fill: parent
        visible: !editor.state.loading && !editor.state.failed

        // ---- The zone rail
        Rectangle {
            id: rail
            width: 200
            height: parent.height
            color: TilloraTheme.surface

            AppText {
                id: railHeading
                x: 16
                y: 8
                text: L10n.t("KHU VỰC")
                textStyle: TilloraTheme.LabelSmall
                font.weight: Font.Bold
                font.letterSpacing: 0.3
                color: TilloraTheme.textMuted
            }
            ListView {
                id: zoneList
                objectName: "floorZoneList"
                anchors.top: railHeading.bottom
                anchors.topMargin: 6
                anchors.bottom: createZone.top
                anchors.bottomMargin: 8
                width: rail.width
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: editor.state.zoneTiles
                delegate: FloorZoneTile {
                    id: zoneTile
                    required property var modelData
                    required property int index
                    width: zoneList.width
                    objectName: "floorZone_" + (zoneTile.index === 0 ? "all" : zoneTile.modelData.id)
                    label: zoneTile.modelData.name
                    deletable: zoneTile.index > 0
                    current: zoneTile.modelData.id === editor.state.selectedZoneId
                    onClicked: editor.state.selectZone(zoneTile.modelData.id)
                    onDeleteRequested: editor.state.deleteZone(zoneTile.modelData.id)
                }
            }
            AppButton {
                id: createZone
                objectName: "floorCreateZone"
                x: 12
                width: rail.width - 24
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                kind: AppButton.Outlined
                iconName: "add"
                text: L10n.t("Tạo khu vực")
                onClicked: editor.state.createZone()
            }
        }
        Rectangle {
            id: railDivider
            anchors.left: rail.right
            width: 1
            height: parent.height
            color: TilloraTheme.cardBorder
        }

        // ---- All tables (no zone chosen)
        FloorAllTablesList {
            anchors.left: railDivider.right
            anchors.right: parent.right
            height: parent.height
            visible: editor.state.selectedZoneId === ""
            groups: editor.state.allTables
        }

        // ---- The chosen zone: header, canvas, tray
        Item {
            id: zoneBody
            objectName: "floorZoneBody"
            anchors.left: railDivider.right
            anchors.right: parent.right
            height: parent.height
            visible: editor.state.selectedZoneId !== ""

            Item {
                id: header
                x: 14
                width: zoneBody.width - 28
                height: Math.max(hint.implicitHeight, snapRow.implicitHeight) + 8
                AppIcon {
                    id: moveIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: "move"
                    size: 18
                    color: TilloraTheme.textMuted
                }
                AppText {
                    id: hint
                    anchors.left: moveIcon.right
                    anchors.leftMargin: 8
                    anchors.right: snapRow.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.t("Kéo bàn tự do đặt bất kỳ đâu. Dấu \"+\" là điểm góc để tham chiếu. Lưới chỉ hiện ở Cài đặt; POS/Tablet chỉ xem.")
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Row {
                    id: snapRow
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.t("Hít góc")
                        font.weight: Font.Bold
                    }
                    StaffSwitch {
                        objectName: "floorSnapSwitch"
                        anchors.verticalCenter: parent.verticalCenter
                        checked: editor.state.snap
                        onToggled: editor.state.setSnap(checked)
                    }
                }
            }

            // The space between the header and the tray; the canvas keeps 14 from its edges.
            Item {
                id: canvasArea
                objectName: "floorCanvasArea"
                anchors.top: header.bottom
                anchors.bottom: tray.top
                width: zoneBody.width
                onWidthChanged: editor.state.setCanvasArea(width, height)
                onHeightChanged: editor.state.setCanvasArea(width, height)
                Component.onCompleted: editor.state.setCanvasArea(width, height)

                Flickable {
                    id: scroller
                    objectName: "floorCanvasScroller"
                    x: 14
                    y: 14
                    width: Math.max(0, canvasArea.width - 28)
                    height: Math.max(0, canvasArea.height - 28)
                    contentWidth: editor.state.canvasX + editor.state.canvasWidth
                    contentHeight: editor.state.canvasHeight
                    interactive: editor.state.scrollsVertically || editor.state.scrollsHorizontally
                    flickableDirection: Flickable.HorizontalAndVerticalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true

                    Rectangle {
                        id: canvasBox
                        objectName: "floorCanvas"
                        x: editor.state.canvasX
                        width: editor.state.canvasWidth
                        height: editor.state.canvasHeight
                        radius: 10
                        color: TilloraTheme.pageBackground
                        border.width: 1
                        border.color: editor.trayDragOver ? TilloraTheme.primary : TilloraTheme.cardBorder
                        clip: true

                        FloorPlusGrid {
                            anchors.fill: parent
                            cell: editor.state.cell
                        }
                        Repeater {
                            model: editor.state.placed
                            delegate: Item {
                                id: placedChip
                                required property string tableId
                                required property string code
                                required property string seatsText
                                required property real cellX
                                required property real cellY
                                objectName: "floorPlaced_" + placedChip.code
                                x: placedChip.cellX * editor.state.cell
                                y: placedChip.cellY * editor.state.cell
                                width: 1.4 * editor.state.cell
                                height: editor.state.cell

                                FloorTableChip {
                                    anchors.fill: parent
                                    code: placedChip.code
                                    seatsText: placedChip.seatsText
                                }

                                T.ToolTip {
                                    id: chipTip
                                    parent: placedChip
                                    visible: chipMouse.containsMouse && !chipMouse.pressed
                                    delay: 600
                                    text: L10n.t("Kéo để di chuyển · Nhấp đúp để bỏ khỏi sơ đồ")
                                    x: (placedChip.width - width) / 2
                                    y: -height - 4
                                    padding: 6
                                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                                    implicitHeight: implicitContentHeight + topPadding + bottomPadding
                                    contentItem: AppText {
                                        text: chipTip.text
                                        textStyle: TilloraTheme.BodySmall
                                        color: TilloraTheme.toastBodyText
                                    }
                                    background: Rectangle {
                                        radius: 4
                                        color: TilloraTheme.toastBackground
                                    }
                                }

                                MouseArea {
                                    id: chipMouse
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    preventStealing: true
                                    property point last
                                    property bool dragging: false
                                    onPressed: (mouse) => {
                                        last = mapToItem(canvasBox, mouse.x, mouse.y)
                                        dragging = false
                                    }
                                    onPositionChanged: (mouse) => {
                                        if (!pressed)
                                            return
                                        const p = mapToItem(canvasBox, mouse.x, mouse.y)
                                        if (!dragging && Math.abs(p.x - last.x) + Math.abs(p.y - last.y) < 4)
                                            return
                                        dragging = true
                                        editor.state.dragPlacedBy(placedChip.tableId, p.x - last.x, p.y - last.y)
                                        last = p
                                    }
                                    onReleased: {
                                        if (dragging)
                                            editor.state.endDrag(placedChip.tableId)
                                        dragging = false
                                    }
                                    onCanceled: {
                                        if (dragging)
                                            editor.state.endDrag(placedChip.tableId)
                                        dragging = false
                                    }
                                    onDoubleClicked: editor.state.unplace(placedChip.tableId)
                                }
                            }
                        }
                    }
                }
            }

            // ---- The tray
            Rectangle {
                id: tray
                objectName: "floorTray"
                anchors.bottom: parent.bottom
                width: zoneBody.width
                height: Math.min(trayColumn.implicitHeight + 24, zoneBody.height * 0.4)
                color: TilloraTheme.surface
                Rectangle {
                    width: parent.width
                    height: 1
                    color: TilloraTheme.cardBorder
                }
                Flickable {
                    anchors.fill: parent
                    anchors.margins: 12
                    contentWidth: width
                    contentHeight: trayColumn.implicitHeight
                    interactive: contentHeight > height
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Column {
                        id: trayColumn
                        width: parent.width
                        spacing: 8
                        AppText {
                            objectName: "floorTrayTitle"
                            text: editor.state.trayTitle
                            font.weight: Font.Bold
                        }
                        Flow {
                            width: parent.width
                            spacing: 8
                            visible: editor.state.tray.count > 0
                            Repeater {
                                model: editor.state.tray
                                delegate: FloorTrayChip {
                                    id: trayChip
                                    dragLayer: trayDragLayer
                                    onDragMoved: (pointer) => {
                                        const p = scroller.mapFromItem(null, pointer.x, pointer.y)
                                        editor.trayDragOver = scroller.contains(p)
                                    }
                                    onDropped: (pointer, corner) => {
                                        editor.trayDragOver = false
                                        const p = scroller.mapFromItem(null, pointer.x, pointer.y)
                                        if (!scroller.contains(p))
                                            return
                                        const at = canvasBox.mapFromItem(null, corner.x, corner.y)
                                        editor.state.dropTrayTable(trayChip.tableId, at.x, at.y)
                                    }
                                }
                            }
                        }
                        AppText {
                            objectName: "floorTrayDone"
                            visible: editor.state.tray.count === 0
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: L10n.t("Tất cả bàn đã lên sơ đồ. Kéo thả bàn để đổi chỗ.")
                            muted: true
                        }
                    }
                }
            }
        }
    }

    // Above everything: where a dragged tray chip's image travels.
    Item {
        id: trayDragLayer
        anchors.fill: parent
        z: 10
    }
}
