pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// A new transfer or internal use: the top strip (back, title, source and, for a transfer, target),
// the item search with the spreadsheet import, the lines with their stock (red above it), and the
// meta panel with the totals, the note and the save. The back arrow, Escape and the window's close
// all ask before a changed form is dropped.
Rectangle {
    id: form
    objectName: "warehouseDocForm"
    required property WarehouseDocFormPageState state
    // Narrow windows keep room for the name beside the meta panel.
    readonly property bool narrow: width < 1100
    readonly property real codeWidth: narrow ? 96 : 120
    readonly property real unitWidth: narrow ? 52 : 64
    readonly property real stockWidth: narrow ? 64 : 80
    readonly property real qtyWidth: narrow ? 72 : 96
    color: TilloraTheme.pageBackground
    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: form.state.leave()
    // The header lays its cells out again when the column widths move.
    onNarrowChanged: header.layoutCells()

    // Nothing under the form takes a click.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    // Closing the window over a changed form asks first, like the back arrow.
    Connections {
        target: form.Window.window
        function onClosing(close) {
            if (form.state.holdsWindowClose()) {
                close.accepted = false
                form.state.leaveForWindowClose()
            }
        }
    }
    Connections {
        target: form.state
        function onWindowCloseApproved() {
            form.Window.window.close()
        }
    }

    Rectangle {
        id: strip
        width: parent.width
        height: 64
        color: TilloraTheme.surface
        Row {
            anchors.left: parent.left
            anchors.leftMargin: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            spacing: TilloraTheme.spacingM
            AppIconButton {
                objectName: "docFormBack"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "back"
                onClicked: form.state.leave()
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: form.state.title
                textStyle: TilloraTheme.TitleLarge
                font.weight: Font.Bold
            }
            WarehouseDocChoiceBox {
                objectName: "docFormSource"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(260, Math.max(160, (form.width - 520) / 2))
                label: form.state.sourceLabel
                rows: form.state.sourceOptions
                current: form.state.fromWarehouseId
                enabled: !form.state.sourceLocked && !form.state.saving
                onChosen: id => form.state.chooseSource(id)
            }
            AppIcon {
                visible: form.state.transfer
                anchors.verticalCenter: parent.verticalCenter
                name: "forward"
                size: 20
                color: TilloraTheme.textMuted
            }
            WarehouseDocChoiceBox {
                objectName: "docFormTarget"
                visible: form.state.transfer
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(260, Math.max(160, (form.width - 520) / 2))
                label: L10n.t("Tới kho")
                rows: form.state.targetOptions
                current: form.state.toWarehouseId
                enabled: !form.state.saving
                onChosen: id => form.state.chooseTarget(id)
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
    }

    Item {
        id: middle
        anchors.top: strip.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: meta.left
        clip: true

        Item {
            id: searchRow
            width: parent.width
            height: search.height + 2 * TilloraTheme.spacingS
            z: 2
            KvItemSearchField {
                id: search
                scanScope: form
                x: TilloraTheme.spacingM
                y: TilloraTheme.spacingS
                width: parent.width - importButton.width - 3 * TilloraTheme.spacingM
                state: form.state.search
            }
            AppButton {
                id: importButton
                objectName: "docFormImport"
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingM
                anchors.verticalCenter: search.verticalCenter
                kind: AppButton.Outlined
                text: L10n.t("Chọn file dữ liệu")
                busy: form.state.importing
                enabled: !form.state.inDoubt
                onClicked: form.state.importFile()
            }
        }
        KvTableHeader {
            id: header
            anchors.top: searchRow.bottom
            width: parent.width
            KvHeaderCell { label: "#"; fixedWidth: 28 }
            KvHeaderCell { label: L10n.t("Mã hàng"); fixedWidth: form.codeWidth }
            KvHeaderCell { label: L10n.t("Tên hàng"); flex: 1 }
            KvHeaderCell { label: L10n.t("ĐVT"); fixedWidth: form.unitWidth }
            KvHeaderCell { label: L10n.t("Tồn kho"); fixedWidth: form.stockWidth; align: Text.AlignRight }
            KvHeaderCell { label: form.state.qtyHeader; fixedWidth: form.qtyWidth; align: Text.AlignRight }
            KvHeaderCell { label: ""; fixedWidth: 36 }
        }
        AppSpinner {
            objectName: "docFormLoading"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: header.bottom
            anchors.topMargin: 48
            size: 32
            visible: form.state.loadingItems
        }
        ListView {
            id: lines
            objectName: "docFormLines"
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            visible: !form.state.loadingItems
            model: form.state.lineRows
            delegate: Rectangle {
                id: line
                required property int index
                required property string code
                required property string name
                required property string unit
                required property string stockText
                required property KvEditableText qty
                required property bool over
                width: lines.width
                height: 52
                color: TilloraTheme.surface
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: TilloraTheme.spacingM
                    anchors.rightMargin: TilloraTheme.spacingM
                    spacing: TilloraTheme.spacingS
                    AppText {
                        width: 28
                        anchors.verticalCenter: parent.verticalCenter
                        text: line.index + 1
                        muted: true
                    }
                    AppText {
                        width: form.codeWidth
                        anchors.verticalCenter: parent.verticalCenter
                        text: line.code
                        font.family: TilloraTheme.monoFontFamily
                        color: WarehouseLook.accent
                        elide: Text.ElideRight
                    }
                    AppText {
                        width: parent.width - 28 - form.codeWidth - form.unitWidth - form.stockWidth - form.qtyWidth - 36 - 6 * parent.spacing
                        anchors.verticalCenter: parent.verticalCenter
                        text: line.name
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    AppText {
                        width: form.unitWidth
                        anchors.verticalCenter: parent.verticalCenter
                        text: line.unit
                        elide: Text.ElideRight
                    }
                    AppText {
                        id: stock
                        objectName: "docFormStock_" + line.index
                        width: form.stockWidth
                        anchors.verticalCenter: parent.verticalCenter
                        text: line.stockText
                        horizontalAlignment: Text.AlignRight
                        color: line.over ? TilloraTheme.error : TilloraTheme.text
                        font.weight: line.over ? Font.Bold : Font.Normal
                        HoverHandler {
                            id: stockHover
                        }
                        T.ToolTip {
                            id: overTip
                            parent: stock
                            visible: line.over && stockHover.hovered
                            text: L10n.t("Vượt tồn kho")
                            y: -height - 4
                            padding: 6
                            contentItem: AppText {
                                text: overTip.text
                                textStyle: TilloraTheme.BodySmall
                                color: TilloraTheme.toastBodyText
                            }
                            background: Rectangle {
                                radius: 4
                                color: TilloraTheme.toastBackground
                            }
                        }
                    }
                    KvCellInput {
                        objectName: "docFormQty_" + line.index
                        width: form.qtyWidth
                        anchors.verticalCenter: parent.verticalCenter
                        controller: line.qty
                        align: Text.AlignRight
                        numeric: true
                        enabled: !form.state.saving
                    }
                    AppIconButton {
                        objectName: "docFormRemove_" + line.index
                        width: 36
                        height: 36
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "close"
                        toolTip: L10n.t("Xóa dòng")
                        enabled: !form.state.saving
                        onClicked: form.state.removeLine(line.index)
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: TilloraTheme.cardBorder
                }
            }
        }
        KvExcelEmptyImport {
            anchors.top: header.bottom
            anchors.topMargin: TilloraTheme.spacingXl
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 2 * TilloraTheme.spacingL, 520)
            visible: form.state.lineCount === 0 && !form.state.loadingItems
            state: form.state.emptyImport
            title: L10n.t("Thêm sản phẩm từ file excel")
            onPick: form.state.importFile()
        }
    }

    KvDocMetaPanel {
        id: meta
        objectName: "docFormMeta"
        anchors.top: strip.bottom
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: form.narrow ? Math.min(implicitWidth, 280) : implicitWidth
        userName: form.state.userName !== "" ? form.state.userName : "—"
        codeLabel: form.state.codeLabel
        note: form.state.note
        busy: form.state.saving
        completeLabel: form.state.transfer ? L10n.t("Chuyển hàng") : L10n.t("Hoàn thành")
        onComplete: form.state.save()
        KvMetaTotalRow {
            label: L10n.t("Số mặt hàng")
            value: form.state.lineCount
        }
        KvMetaTotalRow {
            label: L10n.t("Tổng số lượng")
            value: form.state.totalQtyText
            emphasized: true
        }
        AppText {
            width: parent ? parent.width : 0
            text: form.state.hintText
            textStyle: TilloraTheme.BodySmall
            muted: true
            wrapMode: Text.Wrap
        }
    }
}
