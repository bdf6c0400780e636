import QtQuick

// Equal tiles in rows that wrap, filled from the start. Each tile gets the tile width, or the whole
// width when the grid is narrower than one tile, and the tile height. The tiles come from the caller.
Flow {
    id: grid
    property real tileWidth: 260
    property real tileHeight: 132
    property alias model: tiles.model
    property alias delegate: tiles.delegate
    readonly property alias count: tiles.count

    readonly property real effectiveTileWidth: (width > 0 && width < tileWidth) ? width : tileWidth

    spacing: 14
    flow: Flow.LeftToRight
    layoutDirection: Qt.LeftToRight

    Repeater {
        id: tiles
        onItemAdded: (index, item) => {
            item.width = Qt.binding(() => grid.effectiveTileWidth)
            item.height = Qt.binding(() => grid.tileHeight)
        }
    }
}
