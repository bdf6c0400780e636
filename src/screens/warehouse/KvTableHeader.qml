pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Screens.Warehouse

// The header band of a document table: its KvHeaderCells in one row, fixed ones at their width and
// the others sharing the rest by flex.
Rectangle {
    id: header
    objectName: "kvTableHeader"
    default property alias cells: cellRow.data
    property real horizontalPadding: TilloraTheme.spacingM

    implicitHeight: 40
    color: TilloraTheme.fieldFill

    function layoutCells() {
        const items = cellRow.children
        const widths = []
        const flexes = []
        for (let i = 0; i < items.length; ++i) {
            const c = items[i] as KvHeaderCell
            widths.push(c ? c.fixedWidth : items[i].width)
            flexes.push(c ? c.flex : 0)
        }
        const shares = KvKit.headerCellWidths(widths, flexes, cellRow.width - cellRow.spacing * Math.max(0, items.length - 1))
        for (let j = 0; j < items.length; ++j)
            items[j].width = shares[j]
    }

    Row {
        id: cellRow
        anchors.fill: parent
        anchors.leftMargin: header.horizontalPadding
        anchors.rightMargin: header.horizontalPadding
        spacing: TilloraTheme.spacingS
        onWidthChanged: header.layoutCells()
        onChildrenChanged: header.layoutCells()
    }
    Component.onCompleted: header.layoutCells()
}
