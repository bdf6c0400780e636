pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// One stock row, in the header's columns: the item's picture (its emoji while there is none), code,
// name with the barcode under it, the optional columns, the stock with its unit (red when low, grey
// when none is left), the expander. A tap unfolds its detail panel under it, or folds it.
// Its texts are the base item's (warehouse_stock_row_item.h), filled from the model's roles, and
// drawn as one picture with the emoji tile, the expander, the row's background and its bottom line
// (warehouse_stock_row_cells.h); the item's picture, when it has one, is made over the tile.
WarehouseStockRowItem {
    id: row
    required property WarehouseScreenState state
    required property real nameWidth
    // The unfolded panel stays in the visible part of a table that scrolls sideways.
    property real panelWidth: width
    property real panelX: 0

    readonly property bool expanded: row.state.skuPanel.expandedId === row.id && row.id !== ""
    implicitHeight: 56 + (detail.item ? detail.height : 0)

    WarehouseStockRowCells {
        id: cells
        objectName: "stockCells"
        row: row
        width: parent.width
        height: 56
        nameWidth: row.nameWidth
        showBrand: row.state.showBrand
        showPreTax: row.state.showPreTax
        showVat: row.state.showVat
        showAfterTax: row.state.showAfterTax
        showCreated: row.state.showCreated
        expanded: row.expanded
        textSize: TilloraTheme.bodyMedium
        smallTextSize: TilloraTheme.bodySmall
        tileGlyphSize: TilloraTheme.sheetTitleSize
    }
    MouseArea {
        objectName: "stockRowTap"
        width: parent.width
        height: 56
        onClicked: row.state.skuPanel.toggleRow(row.id)
    }
    // The item's picture over its tile, shown once loaded.
    picture: Component {
        Image {
            objectName: "stockPicture"
            x: TilloraTheme.spacingM
            y: 8
            width: 40
            height: 40
            visible: status === Image.Ready
            source: row.image
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: 80
            sourceSize.height: 80
        }
    }
    // Only the unfolded row makes its panel.
    Loader {
        id: detail
        objectName: "skuDetailLoader"
        x: row.panelX
        y: 56
        width: row.panelWidth
        active: row.expanded
        Component.onCompleted: setSource(Qt.resolvedUrl("WarehouseSkuDetail.qml"), {panel: row.state.skuPanel})
    }
    // The unfolded row's bottom line is under its panel; a folded row's is in its cells.
    Rectangle {
        visible: row.expanded
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }
}
