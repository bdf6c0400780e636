pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Warehouse

// The count form over the whole window: the warehouse at the top (fixed once a line exists), the
// item search with the file and paste imports, the count lines, and the side panel with the totals,
// the note, "Lưu tạm" and "Hoàn thành". Leaving asks first when counts would be lost.
FocusScope {
    id: form
    objectName: "stocktakeForm"
    required property StocktakeFormPageState state
    // Below this width the table scrolls sideways instead of squeezing its columns; on a narrow window
    // the side panel narrows and the name column gives way, so the counted column stays in sight.
    readonly property bool narrow: width < 1000
    readonly property real tableMinWidth: narrow ? 860 : 880

    anchors.fill: parent
    focus: true
    Component.onCompleted: {
        forceActiveFocus()
        form.state.start()
    }
    onParentChanged: if (parent) forceActiveFocus()
    Keys.onEscapePressed: form.state.requestClose()

    function deltaColor(kind) {
        return kind === "up" ? WarehouseLook.fine : kind === "down" ? WarehouseLook.expired : TilloraTheme.textMuted
    }

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
        // Presses never reach the page behind.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    // The top band: back, the title and the warehouse.
    Rectangle {
        id: band
        width: parent.width
        height: 56
        color: TilloraTheme.surface
        AppIconButton {
            id: back
            objectName: "stocktakeFormBack"
            fingerReach: true
            anchors.left: parent.left
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            iconName: "back"
            toolTip: L10n.t("Quay lại")
            onClicked: form.state.requestClose()
        }
        AppText {
            id: title
            anchors.left: back.right
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Kiểm kho")
            textStyle: TilloraTheme.TitleLarge
        }
        AppText {
            id: whLabel
            anchors.left: title.right
            anchors.leftMargin: TilloraTheme.spacingXl
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Kho kiểm") + ":"
            muted: true
        }
        ListView {
            id: formPills
            objectName: "stocktakeFormWarehouses"
            anchors.left: whLabel.right
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.right: parent.right
            // The window's buttons lie over the band's right end.
            anchors.rightMargin: TilloraTheme.windowButtonsWidth + TilloraTheme.spacingL
            anchors.verticalCenter: parent.verticalCenter
            height: 34
            orientation: ListView.Horizontal
            spacing: TilloraTheme.spacingS
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: form.state.warehouseOptions
            delegate: WhPill {
                required property var modelData
                objectName: "stocktakeFormWarehouse_" + modelData.id
                name: modelData.name
                selected: modelData.id === form.state.warehouseId
                enabled: !form.state.warehouseLocked || selected
                opacity: enabled ? 1 : TilloraTheme.disabledOpacity
                onClicked: form.state.chooseWarehouse(modelData.id)
            }
        }
        ScrollHint {
            flickable: formPills
            orientation: Qt.Horizontal
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
    }

    KvDocMetaPanel {
        id: meta
        objectName: "stocktakeFormMeta"
        anchors.top: band.bottom
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: form.narrow ? 280 : implicitWidth
        userName: form.state.userName !== "" ? form.state.userName : "—"
        codeLabel: L10n.t("Mã kiểm kho")
        status: L10n.t("Phiếu tạm")
        note: form.state.note
        canSaveTemp: true
        busy: form.state.saving
        completeLabel: L10n.t("Hoàn thành")
        onSaveTemp: form.state.saveDraft()
        onComplete: form.state.complete()

        AppText {
            width: parent.width
            visible: text !== ""
            text: form.state.codeText
            font.family: TilloraTheme.monoFontFamily
            font.weight: Font.Bold
        }
        KvMetaTotalRow {
            objectName: "stocktakeTotalCounted"
            width: parent.width
            label: L10n.t("Tổng SL thực tế")
            value: form.state.totalCountedText
        }
        KvMetaTotalRow {
            objectName: "stocktakeTotalDelta"
            width: parent.width
            label: L10n.t("Tổng lệch sẽ cân bằng")
            value: form.state.totalDeltaText
            valueColor: form.state.totalDeltaKind === "zero" ? TilloraTheme.text : form.deltaColor(form.state.totalDeltaKind)
        }
        AppText {
            width: parent.width
            text: L10n.t("Hoàn thành = lưu phiếu và cân bằng kho ngay. Lưu tạm để kiểm tiếp sau.")
            textStyle: TilloraTheme.BodySmall
            muted: true
            wrapMode: Text.Wrap
        }
    }

    Item {
        id: left
        anchors.top: band.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: meta.left

        // The search row: it stays above the table so its result list can fall over the lines.
        Rectangle {
            id: searchRow
            width: parent.width
            height: 56
            z: 2
            color: TilloraTheme.surface
            KvItemSearchField {
                id: search
                scanScope: form
                objectName: "stocktakeSearch"
                anchors.left: parent.left
                anchors.leftMargin: TilloraTheme.spacingM
                anchors.right: buttons.left
                anchors.rightMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                state: form.state.search
                hint: L10n.t("Tìm hàng hóa theo mã hoặc tên (F3)")
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                spacing: TilloraTheme.spacingS
                AppButton {
                    objectName: "stocktakeImportFile"
                    kind: AppButton.Outlined
                    iconName: "document"
                    text: L10n.t("Chọn file dữ liệu")
                    enabled: !form.state.loadingItems && !form.state.importing
                    busy: form.state.importing
                    onClicked: form.state.importFromFile()
                }
                AppButton {
                    objectName: "stocktakeImportPaste"
                    kind: AppButton.Outlined
                    text: L10n.t("Dán từ Excel")
                    enabled: !form.state.loadingItems
                    onClicked: form.state.importFromPaste()
                }
            }
        }

        Flickable {
            id: sideways
            anchors.top: searchRow.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            contentWidth: Math.max(width, form.tableMinWidth)
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Item {
                id: table
                width: sideways.contentWidth
                height: sideways.height

                KvTableHeader {
                    id: header
                    width: parent.width
                    KvHeaderCell { label: "#"; fixedWidth: 30 }
                    KvHeaderCell { label: L10n.t("Mã hàng"); fixedWidth: 104 }
                    KvHeaderCell { label: L10n.t("Tên hàng"); flex: 1 }
                    KvHeaderCell { label: L10n.t("ĐVT"); fixedWidth: 56 }
                    KvHeaderCell { label: L10n.t("Tồn kho"); fixedWidth: 72; align: Text.AlignRight }
                    KvHeaderCell { label: L10n.t("SL thực tế"); fixedWidth: 86 }
                    KvHeaderCell { label: L10n.t("Lô"); fixedWidth: 86 }
                    KvHeaderCell { label: L10n.t("HSD (dd/mm/yyyy)"); fixedWidth: 118 }
                    KvHeaderCell { label: L10n.t("Lệch"); fixedWidth: 64; align: Text.AlignRight }
                    KvHeaderCell { label: ""; fixedWidth: 40 }
                }

                AppSpinner {
                    objectName: "stocktakeItemsLoading"
                    anchors.centerIn: body
                    size: 32
                    visible: form.state.loadingItems
                }
                InlineMessage {
                    objectName: "stocktakeItemsError"
                    anchors.centerIn: body
                    width: Math.min(sideways.width - 48, implicitWidth)
                    height: implicitHeight
                    visible: !form.state.loadingItems && form.state.itemsError !== "" && lines.count === 0
                    text: L10n.t("Không tải được hàng hóa của kho (%1)").arg(form.state.itemsError)
                    error: true
                    retryable: true
                    onRetry: form.state.retryItems()
                }
                KvExcelEmptyImport {
                    objectName: "stocktakeEmptyImport"
                    anchors.centerIn: body
                    width: Math.min(sideways.width - 48, 480)
                    visible: !form.state.loadingItems && form.state.itemsError === "" && lines.count === 0
                    state: form.state.emptyImport
                    title: L10n.t("Nhập kiểm kho từ file excel")
                    onPick: form.state.importFromFile()
                }

                Item {
                    id: body
                    anchors.top: header.bottom
                    anchors.bottom: parent.bottom
                    width: parent.width
                }

                ListView {
                    id: lines
                    objectName: "stocktakeLines"
                    anchors.fill: body
                    visible: !form.state.loadingItems
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: form.state.lines
                    delegate: Rectangle {
                        id: row
                        required property int index
                        required property WarehouseStocktakeLine modelData
                        objectName: "stocktakeLine_" + index
                        width: lines.width
                        height: 52
                        color: modelData.unknown ? TilloraTheme.warningContainer : TilloraTheme.surface
                        Row {
                            anchors.fill: parent
                            anchors.leftMargin: TilloraTheme.spacingM
                            anchors.rightMargin: TilloraTheme.spacingM
                            spacing: TilloraTheme.spacingS
                            AppText {
                                width: 30
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.index + 1
                                muted: true
                            }
                            AppText {
                                width: 104
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.modelData.code
                                font.family: TilloraTheme.monoFontFamily
                                elide: Text.ElideRight
                            }
                            Column {
                                width: parent.width - 30 - 104 - 56 - 72 - 86 - 86 - 118 - 64 - 40 - 9 * parent.spacing
                                anchors.verticalCenter: parent.verticalCenter
                                AppText {
                                    width: parent.width
                                    text: row.modelData.name
                                    wrapMode: Text.Wrap
                                    maximumLineCount: row.modelData.unknown ? 1 : 2
                                    elide: Text.ElideRight
                                }
                                AppText {
                                    width: parent.width
                                    visible: row.modelData.unknown
                                    text: L10n.t("Không còn trong kho này")
                                    textStyle: TilloraTheme.BodySmall
                                    color: TilloraTheme.amberText
                                    elide: Text.ElideRight
                                }
                            }
                            AppText {
                                width: 56
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.modelData.unit
                                elide: Text.ElideRight
                            }
                            AppText {
                                width: 72
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: row.modelData.stockText
                            }
                            KvCellInput {
                                objectName: "stocktakeCounted_" + row.index
                                width: 86
                                anchors.verticalCenter: parent.verticalCenter
                                controller: row.modelData.counted
                                align: Text.AlignRight
                                numeric: true
                            }
                            KvCellInput {
                                objectName: "stocktakeLot_" + row.index
                                width: 86
                                anchors.verticalCenter: parent.verticalCenter
                                controller: row.modelData.lot
                                hint: L10n.t("Lô")
                            }
                            KvCellInput {
                                objectName: "stocktakeExp_" + row.index
                                width: 118
                                anchors.verticalCenter: parent.verticalCenter
                                controller: row.modelData.exp
                                hint: "dd/mm/yyyy"
                            }
                            AppText {
                                objectName: "stocktakeLineDelta_" + row.index
                                width: 64
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: row.modelData.deltaText
                                color: form.deltaColor(row.modelData.deltaKind)
                            }
                            AppIconButton {
                                objectName: "stocktakeRemove_" + row.index
                                fingerReach: true
                                width: 40
                                anchors.verticalCenter: parent.verticalCenter
                                iconName: "close"
                                toolTip: L10n.t("Xóa dòng")
                                onClicked: form.state.removeLine(row.index)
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
                ScrollHint {
                    flickable: lines
                }
            }
        }
        ScrollHint {
            flickable: sideways
            orientation: Qt.Horizontal
        }
    }
}
