pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Retail

// The products: the search field that is also the scanner's input (Enter adds), the add and filter
// buttons, the count line, and the grid that loads the next page near its end; or the loading view,
// the error with its retry, or "Không có sản phẩm".
Item {
    id: area
    objectName: "retailProductArea"
    required property RetailScreenState state

    readonly property real gap: 10
    readonly property real tileWidth: area.state.compact ? 132 : 160
    readonly property real tileHeight: area.state.compact ? 192 : 206
    readonly property int columns: Math.max(1, Math.ceil((grid.width + gap) / (tileWidth + gap)))
    // Translated once for every tile.
    readonly property string soldOutText: L10n.t("Hết")
    // A tile name's two lines, measured once for every tile.
    readonly property real nameHeight: 2 * nameLine.implicitHeight
    // A page came and the grid's end is not checked yet: the strip stays until then, so a next page
    // asked at once keeps it rather than taking it away for a frame (and the grid's margin with it).
    property bool pageSettling: false

    // One line of a tile's name in its font (the tiles' own Text, unshown).
    Text {
        id: nameLine
        visible: false
        text: "Ấy"
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.labelLarge
        font.weight: Font.DemiBold
        textFormat: Text.PlainText
    }

    function focusSearch() { search.forceInputFocus() }

    Connections {
        target: area.state
        function onFocusSearchRequested() { search.forceInputFocus() }
        // A page that settled (or failed) leaves the grid where it was: its end is checked again.
        function onLoadingMoreChanged() {
            if (!area.state.loadingMore) {
                area.pageSettling = true
                nearEnd.restart()
            }
        }
    }

    Column {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: TilloraTheme.spacingM
        spacing: TilloraTheme.spacingS

        Row {
            id: searchRow
            width: parent.width
            spacing: TilloraTheme.spacingS

            Item {
                width: searchRow.width - addButton.width - filterButton.width - 2 * searchRow.spacing
                height: search.height
                AppTextField {
                    id: search
                    objectName: "retailSearch"
                    width: parent.width
                    placeholderText: L10n.t("Tìm sản phẩm hoặc quét/nhập mã vạch rồi Enter...")
                    text: area.state.query
                    onTextChanged: area.state.query = text
                    onAccepted: area.state.submitSearch(text)
                    input.leftPadding: TilloraTheme.fieldPaddingH + 28
                }
                ScanIconButton {
                    anchors.left: parent.left
                    anchors.leftMargin: TilloraTheme.fieldPaddingH
                    anchors.verticalCenter: parent.verticalCenter
                    size: 20
                    color: TilloraTheme.textMuted
                }
            }

            Item {
                id: addButton
                width: area.state.compact ? addIcon.width : addFull.width
                height: search.height
                AppIconButton {
                    id: addIcon
                    objectName: "retailAddIcon"
                    visible: area.state.compact
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "add"
                    toolTip: L10n.t("Thêm")
                    onClicked: area.state.submitSearch(search.text)
                }
                AppButton {
                    id: addFull
                    objectName: "retailAddButton"
                    visible: !area.state.compact
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "add"
                    text: L10n.t("Thêm")
                    onClicked: area.state.submitSearch(search.text)
                }
            }

            AppButton {
                id: filterButton
                objectName: "retailFilterButton"
                anchors.verticalCenter: parent.verticalCenter
                kind: area.state.filterActive ? AppButton.Filled : AppButton.Outlined
                iconName: "tag"
                text: L10n.t("Lọc")
                onClicked: area.state.openFilterSheet()
            }
        }

        AppText {
            objectName: "retailCount"
            text: area.state.countText
            textStyle: TilloraTheme.LabelMedium
            muted: true
        }

        // The running combos: a chip opens the combo picker.
        ListView {
            id: comboBar
            objectName: "retailComboBar"
            visible: count > 0
            width: parent.width
            height: visible ? TilloraTheme.touchTarget : 0
            orientation: ListView.Horizontal
            spacing: TilloraTheme.spacingS
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: area.state.comboChips
            delegate: Rectangle {
                id: chip
                required property int index
                required property var modelData
                objectName: "comboChip_" + index
                width: chipRow.implicitWidth + 2 * TilloraTheme.spacingM
                height: comboBar.height
                radius: height / 2
                color: chipTap.pressed ? TilloraTheme.pressedTint : Qt.alpha(TilloraTheme.stateAmber, 0.12)
                border.width: 1
                border.color: TilloraTheme.stateAmber
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: TilloraTheme.spacingXs
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "gift"
                        size: 18
                        color: TilloraTheme.amberText
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData.text
                        textStyle: TilloraTheme.LabelLarge
                        color: TilloraTheme.amberText
                    }
                }
                MouseArea {
                    id: chipTap
                    anchors.fill: parent
                    onClicked: area.state.openCombo(chip.modelData.id)
                }
            }
        }
    }

    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: TilloraTheme.spacingS

        AppLoadingView {
            objectName: "retailLoading"
            anchors.fill: parent
            visible: area.state.productView === "loading"
            message: L10n.t("Đang tải sản phẩm…")
        }

        Column {
            objectName: "retailLoadError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * TilloraTheme.spacingL, 360)
            visible: area.state.productView === "error"
            spacing: TilloraTheme.spacingS
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "alert"
                size: 40
                color: TilloraTheme.error
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: L10n.t("Không tải được sản phẩm (mạng?)")
                textStyle: TilloraTheme.BodyLarge
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: text !== ""
                text: area.state.errorText
                textStyle: TilloraTheme.BodySmall
                muted: true
            }
            AppButton {
                objectName: "retailRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                iconName: "refresh"
                text: L10n.t("Thử lại")
                onClicked: area.state.retry()
            }
        }

        Column {
            objectName: "retailEmpty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * TilloraTheme.spacingL, 420)
            visible: area.state.productView === "empty"
            spacing: TilloraTheme.spacingS
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: area.state.emptyReason !== ""
                name: "store"
                size: 40
                color: TilloraTheme.textMuted
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: L10n.t("Không có sản phẩm")
                textStyle: TilloraTheme.BodyLarge
                font.weight: area.state.emptyReason !== "" ? Font.Bold : Font.Normal
            }
            AppText {
                objectName: "retailEmptyReason"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: area.state.emptyReason !== ""
                text: area.state.emptyReason
                muted: true
            }
        }

        // A table of rows of tiles rather than a grid view: the table reuses the tiles it scrolls
        // out for those it scrolls in, where a grid view (Qt 6.4) makes and deletes each one.
        TableView {
            id: grid
            objectName: "retailGrid"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.leftMargin: TilloraTheme.spacingM
            anchors.rightMargin: TilloraTheme.spacingM - area.gap
            visible: area.state.productView === "grid"
            clip: true
            readonly property real cellWidth: width / area.columns
            readonly property real cellHeight: area.tileHeight + area.gap
            // Never 0 (a column of no width is hidden), as before the grid has its width.
            columnWidthProvider: function() { return grid.cellWidth > 0 ? grid.cellWidth : area.tileWidth + area.gap }
            rowHeightProvider: function() { return grid.cellHeight }
            onCellWidthChanged: forceLayout()
            onCellHeightChanged: forceLayout()
            // The rows that hold tiles: the model keeps empty rows after them for the pages to come,
            // which the margin below takes off the scroll range.
            readonly property real tilesHeight: area.state.tileGrid.tileRows * cellHeight
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            // Room below the last row for the strip while the next page loads: the grid's own size
            // stays, so no row of tiles is laid out again for it. The empty rows kept after the tiles
            // are out of reach (a content height of our own would make the table misplace its rows).
            bottomMargin: (loadingMore.visible ? loadingMore.height : 0) + tilesHeight - contentHeight
            model: area.state.tileGrid
            delegate: SkuTile {
                tileWidth: area.tileWidth
                tileHeight: area.tileHeight
                gap: area.gap
                soldOutText: area.soldOutText
                nameHeight: area.nameHeight
                onPicked: (row) => area.state.pick(row)
            }
            reuseItems: true
            onContentYChanged: nearEnd.restart()
            onTilesHeightChanged: if (tilesHeight > 0) nearEnd.restart()
        }
        Binding {
            target: area.state.tileGrid
            property: "columns"
            value: area.columns
        }

        // The grid's end checked once its layout settles: the next page's request shows the strip
        // below, whose height would move the grid again from inside its own handler (a binding loop).
        Timer {
            id: nearEnd
            interval: 0
            onTriggered: {
                area.state.scrolled(grid.contentY - grid.originY + grid.height, grid.tilesHeight)
                area.pageSettling = false
            }
        }

        // Over the grid's foot rather than as its footer (a view's footer is never made in a file with
        // bound components, Qt 6.4) or below it (the grid would shrink and grow with every page).
        Rectangle {
            id: loadingMore
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 48
            visible: (area.state.loadingMore || area.pageSettling) && area.state.productView === "grid"
            color: TilloraTheme.pageBackground
            AppSpinner {
                objectName: "retailMoreSpinner"
                anchors.centerIn: parent
                size: 20
            }
        }
    }
}
