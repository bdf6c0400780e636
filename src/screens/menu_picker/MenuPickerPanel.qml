pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.MenuPicker

// The item picker in the floor map's place: back arrow and title, the search field, the category or
// combo chips, and the grid of tiles that loads further pages as it nears its end.
Item {
    id: panel
    objectName: "menuPickerPanel"
    required property MenuPickerState state

    readonly property real gap: 10
    readonly property int columns: Math.max(1, Math.ceil((grid.width + gap) / (220 + gap)))

    Component.onCompleted: {
        search.forceInputFocus()
        panel.state.refresh()
    }

    Connections {
        target: panel.state
        function onFocusSearchRequested() { search.forceInputFocus() }
    }

    Column {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: TilloraTheme.spacingM
        spacing: TilloraTheme.spacingS

        Row {
            spacing: TilloraTheme.spacingS
            AppIconButton {
                objectName: "menuPickerBack"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "back"
                toolTip: panel.state.backToolTip
                onClicked: panel.state.back()
            }
            AppText {
                objectName: "menuPickerTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: panel.state.title
                textStyle: TilloraTheme.TitleMedium
                font.weight: Font.Bold
            }
        }

        Item {
            width: parent.width
            height: search.height
            AppTextField {
                id: search
                objectName: "menuPickerSearch"
                width: parent.width
                iconName: "search"
                placeholderText: panel.state.searchHint
                text: panel.state.query
                onTextChanged: panel.state.query = text
                onAccepted: panel.state.submitSearch()
                input.rightPadding: panel.state.retail ? TilloraTheme.fieldPaddingH + 28 : TilloraTheme.fieldPaddingH
            }
            ScanIconButton {
                visible: panel.state.retail
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.fieldPaddingH
                anchors.verticalCenter: parent.verticalCenter
                size: 20
                color: TilloraTheme.textMuted
            }
        }

        ListView {
            id: chipRow
            objectName: "menuPickerChips"
            width: parent.width
            height: TilloraTheme.touchTarget
            visible: count > 0
            orientation: ListView.Horizontal
            spacing: TilloraTheme.spacingS
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: panel.state.chips
            delegate: PickerChip {
                required property int index
                required property var modelData
                objectName: "menuPickerChip_" + index
                text: modelData.label
                selected: modelData.selected
                iconName: modelData.combo ? "gift" : ""
                onClicked: panel.state.tapChip(index)
            }
        }
    }

    GridView {
        id: grid
        objectName: "menuPickerGrid"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: top.bottom
        anchors.bottom: loadingMore.top
        anchors.margins: TilloraTheme.spacingM
        anchors.rightMargin: TilloraTheme.spacingM - panel.gap
        visible: !panel.state.showEmpty
        clip: true
        cellWidth: (width) / panel.columns
        cellHeight: 128 + panel.gap
        boundsBehavior: Flickable.StopAtBounds
        model: panel.state.tiles
        delegate: Item {
            id: cell
            required property int index
            required property string name
            required property string priceText
            required property string image
            required property bool available
            required property string reason
            width: grid.cellWidth
            height: grid.cellHeight
            MenuTile {
                width: Math.min(220, cell.width - panel.gap)
                height: 128
                index: cell.index
                name: cell.name
                priceText: cell.priceText
                image: cell.image
                available: cell.available
                reason: cell.reason
                onPicked: (row) => panel.state.pick(row)
            }
        }
        onContentYChanged: panel.state.scrolled(contentY - originY + height, contentHeight)
        onContentHeightChanged: if (contentHeight > 0) panel.state.scrolled(contentY - originY + height, contentHeight)
    }

    // Under the grid rather than as its footer: a view's footer component is never made in a file with
    // bound components (Qt 6.4).
    Item {
        id: loadingMore
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: panel.state.loading ? 60 : 0
        AppSpinner {
            objectName: "menuPickerSpinner"
            anchors.centerIn: parent
            visible: panel.state.loading
        }
    }

    AppText {
        objectName: "menuPickerEmpty"
        anchors.centerIn: grid
        visible: panel.state.showEmpty
        text: panel.state.emptyText
        muted: true
        textStyle: TilloraTheme.BodyLarge
    }
}
