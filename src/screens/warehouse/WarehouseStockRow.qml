pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// One stock row, in the header's columns: the item's picture (its emoji while there is none), code,
// name with the barcode under it, the optional columns, the stock with its unit (red when low, grey
// when none is left), the expander. A tap unfolds its detail panel under it, or folds it.
// Its texts are the base item's (warehouse_stock_row_item.h), filled from the model's roles.
WarehouseStockRowItem {
    id: row
    required property WarehouseScreenState state
    required property real nameWidth
    required property bool out
    // The unfolded panel stays in the visible part of a table that scrolls sideways.
    property real panelWidth: width
    property real panelX: 0
    required property bool low

    readonly property bool expanded: row.state.skuPanel.expandedId === row.id && row.id !== ""
    // The theme's values that a reused row's bindings read, taken once when the row is made: a
    // binding that reads the theme runs as script (the theme's type is not known when this file
    // is compiled) and makes script values for every row the list reuses.
    readonly property color plainText: TilloraTheme.text
    readonly property int tileGlyphSize: TilloraTheme.sheetTitleSize
    implicitHeight: 56 + (detail.item ? detail.height : 0)

    Rectangle {
        width: parent.width
        height: 56
        color: row.expanded ? Qt.alpha(WarehouseLook.accent, 0.1) : TilloraTheme.surface
    }
    MouseArea {
        objectName: "stockRowTap"
        width: parent.width
        height: 56
        onClicked: row.state.skuPanel.toggleRow(row.id)
    }

    // Plain texts in the theme's body style: their bindings to the row's texts compile, where the
    // styled text's would run as script and make a script string of every text of every reused row.
    component Cell: Text {
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.bodyMedium
        color: TilloraTheme.text
        textFormat: Text.PlainText
    }

    // Inset as the header's columns are.
    Row {
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        anchors.leftMargin: TilloraTheme.spacingM
        anchors.rightMargin: TilloraTheme.spacingM
        spacing: TilloraTheme.spacingS
        // The picture over its emoji tile, both drawn once and shared by every row that shows them.
        Item {
            width: 48
            height: parent.height
            Image {
                objectName: "stockTile"
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                source: WarehouseLook.emojiTile(row.emoji === "" ? "📦" : row.emoji, 40, 6, row.tileGlyphSize)
                Image {
                    anchors.fill: parent
                    visible: status === Image.Ready
                    source: row.image
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.width: 80
                    sourceSize.height: 80
                }
            }
        }
        Cell { width: 106; text: row.code; font.family: TilloraTheme.monoFontFamily }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.nameWidth
            Text {
                objectName: "stockName"
                width: parent.width
                text: row.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.bodyMedium
                font.weight: Font.Medium
                color: TilloraTheme.text
                textFormat: Text.PlainText
            }
            Text {
                width: parent.width
                visible: row.barcode !== ""
                text: row.barcode
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.bodySmall
                color: TilloraTheme.textMuted
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
        }
        // A hidden column's text is not laid out for every row that scrolls in.
        Cell { visible: row.state.showBrand; width: 128; text: visible ? row.brand : "" }
        Cell { visible: row.state.showPreTax; width: 100; horizontalAlignment: Text.AlignRight; text: row.preTaxText }
        Cell { visible: row.state.showVat; width: 54; horizontalAlignment: Text.AlignHCenter; text: row.vatText }
        Cell {
            visible: row.state.showAfterTax
            width: 106
            horizontalAlignment: Text.AlignRight
            text: row.priceText
            font.weight: Font.Bold
        }
        Cell {
            objectName: "stockCell"
            width: 96
            horizontalAlignment: Text.AlignRight
            text: row.stockText
            font.weight: Font.Bold
            color: row.low ? WarehouseLook.stockLow : row.out ? WarehouseLook.stockOut : row.plainText
        }
        Cell { visible: row.state.showCreated; width: 116; text: visible ? row.createdText : ""; color: TilloraTheme.textMuted }
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            name: row.expanded ? "collapse" : "expand"
            size: 20
            color: TilloraTheme.textMuted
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
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }
}
