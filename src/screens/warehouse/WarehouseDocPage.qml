pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Warehouse

// The transfers or internal uses of every warehouse: the search and the create button, the table
// header, and the rows, each unfolding into its lines. A spinner until the first load, its failure
// with a retry in place of the list; later loads keep the rows. The form of a new document covers
// `formLayer` (the whole screen).
Rectangle {
    id: page
    objectName: "featurePage_" + (page.state.transfer ? "transfer" : "internal")
    required property WarehouseDocPageState state
    property Item formLayer: page
    // Columns: code, time, warehouses, lines, value, creator, fold icon.
    readonly property bool narrow: width < 1100
    readonly property real codeWidth: narrow ? 116 : 150
    readonly property real timeWidth: narrow ? 120 : 130
    readonly property real countWidth: narrow ? 56 : 70
    readonly property real valueWidth: narrow ? 100 : 120
    readonly property real byWidth: narrow ? 96 : 140
    readonly property real foldWidth: 32
    readonly property real storeWidth: (list.width - 2 * TilloraTheme.spacingM - codeWidth - timeWidth - countWidth
                                        - valueWidth - byWidth - foldWidth - 6 * TilloraTheme.spacingS)
                                       / (page.state.transfer ? 2 : 1) - (page.state.transfer ? TilloraTheme.spacingS / 2 : 0)
    color: TilloraTheme.pageBackground
    // The header lays its cells out again when the column widths move.
    onStoreWidthChanged: header.layoutCells()
    onNarrowChanged: header.layoutCells()

    AppSpinner {
        objectName: "docPageLoading"
        anchors.centerIn: parent
        size: 36
        visible: page.state.loading && !page.state.loaded
    }
    InlineMessage {
        objectName: "docPageError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, implicitWidth)
        height: implicitHeight
        visible: page.state.errorMessage !== "" && !page.state.loading
        text: page.state.errorMessage
        error: true
        retryable: true
        onRetry: page.state.load()
    }

    Item {
        anchors.fill: parent
        visible: page.state.loaded

        KvToolbar {
            id: toolbar
            width: parent.width
            hint: L10n.t("Theo mã phiếu")
            showFilterToggle: false
            onSearchChanged: text => page.state.setQuery(text)
            AppButton {
                objectName: "docNewButton"
                iconName: "add"
                text: page.state.title
                onClicked: page.state.openForm()
            }
        }
        KvTableHeader {
            id: header
            anchors.top: toolbar.bottom
            width: parent.width
            KvHeaderCell { label: page.state.codeLabel; fixedWidth: page.codeWidth }
            KvHeaderCell { label: L10n.t("Thời gian"); fixedWidth: page.timeWidth }
            KvHeaderCell { label: page.state.transfer ? L10n.t("Từ kho") : L10n.t("Kho"); fixedWidth: page.storeWidth }
            KvHeaderCell { visible: page.state.transfer; label: L10n.t("Tới kho"); fixedWidth: page.state.transfer ? page.storeWidth : 0 }
            KvHeaderCell { label: L10n.t("Số dòng"); fixedWidth: page.countWidth; align: Text.AlignRight }
            KvHeaderCell { label: L10n.t("Giá trị"); fixedWidth: page.valueWidth; align: Text.AlignRight }
            KvHeaderCell { label: L10n.t("Người tạo"); fixedWidth: page.byWidth }
            KvHeaderCell { label: ""; fixedWidth: page.foldWidth }
        }
        ListView {
            id: list
            objectName: "docList"
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            model: page.state.documents
            boundsBehavior: Flickable.DragOverBounds
            // Pulled down past its top and let go: load again.
            onDragEnded: {
                if (contentY < originY - 64)
                    page.state.load()
            }
            delegate: Column {
                id: row
                required property int index
                required property string docId
                required property string codeText
                required property string timeText
                required property string fromText
                required property string toText
                required property string linesText
                required property string valueText
                required property string createdBy
                required property bool expanded
                width: list.width

                Rectangle {
                    objectName: "docRow_" + row.index
                    width: parent.width
                    height: 48
                    color: row.expanded ? TilloraTheme.primaryContainer : TilloraTheme.surface
                    TapHandler {
                        onTapped: page.state.toggleExpand(row.docId)
                    }
                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: TilloraTheme.spacingM
                        anchors.rightMargin: TilloraTheme.spacingM
                        spacing: TilloraTheme.spacingS
                        AppText {
                            width: page.codeWidth
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.codeText
                            font.family: TilloraTheme.monoFontFamily
                            color: WarehouseLook.accent
                            elide: Text.ElideRight
                        }
                        AppText {
                            width: page.timeWidth
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.timeText
                            muted: true
                            elide: Text.ElideRight
                        }
                        AppText {
                            width: page.storeWidth
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.fromText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        AppText {
                            visible: page.state.transfer
                            width: page.storeWidth
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.toText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        AppText {
                            width: page.countWidth
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.linesText
                            horizontalAlignment: Text.AlignRight
                        }
                        AppText {
                            width: page.valueWidth
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.valueText
                            horizontalAlignment: Text.AlignRight
                            font.weight: Font.Bold
                        }
                        AppText {
                            width: page.byWidth
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.createdBy
                            elide: Text.ElideRight
                        }
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: row.expanded ? "collapse" : "expand"
                            size: 18
                            color: TilloraTheme.textMuted
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: TilloraTheme.cardBorder
                    }
                }
                Repeater {
                    model: row.expanded ? 1 : 0
                    delegate: WarehouseDocDetail {
                        width: row.width
                        state: page.state
                    }
                }
            }

            KvEmptyState {
                objectName: "docEmpty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                visible: list.count === 0
                title: L10n.t("Không tìm thấy kết quả")
                subtitle: page.state.emptyHint
            }
        }
    }

    // The form of a new document, over the whole screen while it is open.
    Repeater {
        model: page.state.form ? [page.state.form] : []
        delegate: WarehouseDocFormPage {
            required property WarehouseDocFormPageState modelData
            parent: page.formLayer
            width: page.formLayer.width
            height: page.formLayer.height
            z: 10
            state: modelData
        }
    }
}
