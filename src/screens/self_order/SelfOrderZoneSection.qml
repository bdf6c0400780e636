pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One zone of the table selection: its name in capitals, the floor grid (12 columns, rows 0.78 of a
// column high) of the tables that have a place, then the loose grid of those that have none.
Column {
    id: section
    required property string heading
    required property var placed
    required property var loose
    required property real floorRows
    required property bool empty
    signal tableTapped(string tableId)

    readonly property real cell: width / 12
    readonly property real rowHeight: 0.78 * cell

    visible: !empty
    height: empty ? 0 : implicitHeight
    spacing: TilloraTheme.spacingS

    AppText {
        text: section.heading
        textStyle: TilloraTheme.TitleSmall
        font.letterSpacing: 1
        muted: true
    }

    Item {
        objectName: "floorGrid"
        width: section.width
        height: section.floorRows * section.rowHeight
        visible: section.placed.length > 0

        Repeater {
            model: section.placed
            delegate: Item {
                id: slot
                required property var modelData
                x: slot.modelData.column * section.cell
                y: slot.modelData.row * section.rowHeight
                width: section.cell
                height: section.rowHeight

                SelfOrderTableCard {
                    width: section.cell - 10
                    height: section.rowHeight - 10
                    table: slot.modelData
                }
                // The whole cell takes the tap, so the target stays large on a narrow screen.
                MouseArea {
                    objectName: "table_" + slot.modelData.id
                    anchors.fill: parent
                    onClicked: section.tableTapped(slot.modelData.id)
                }
            }
        }
    }

    Flow {
        id: looseGrid
        objectName: "looseGrid"
        width: section.width
        spacing: 10
        visible: section.loose.length > 0
        readonly property real tileWidth: Math.min(150, width)

        Repeater {
            model: section.loose
            delegate: SelfOrderTableCard {
                id: tile
                required property var modelData
                objectName: "table_" + tile.modelData.id
                width: looseGrid.tileWidth
                height: looseGrid.tileWidth / 1.4
                table: tile.modelData
                MouseArea {
                    anchors.fill: parent
                    onClicked: section.tableTapped(tile.modelData.id)
                }
            }
        }
    }
}
