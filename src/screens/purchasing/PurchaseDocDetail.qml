pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse
import Tillora.Screens.Purchasing

// The unfolded document: its code, status and creator, the note, the lines with batch and expiry,
// and beside the totals the buttons its status offers (every one waits while an action runs).
Rectangle {
    id: detail
    objectName: "docDetail"
    required property PurchaseDocListState listState
    readonly property var doc: listState.detail
    readonly property bool isReturn: listState.isReturn

    implicitHeight: content.implicitHeight + 2 * TilloraTheme.spacingL
    color: TilloraTheme.surface

    Column {
        id: content
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingL
        width: detail.width - 2 * TilloraTheme.spacingL
        spacing: TilloraTheme.spacingM

        Flow {
            width: parent.width
            spacing: TilloraTheme.spacingM
            AppText {
                objectName: "detailCode"
                text: detail.doc.code || ""
                textStyle: TilloraTheme.TitleLarge
                font.family: TilloraTheme.monoFontFamily
                font.weight: Font.Bold
            }
            KvStatusChip {
                label: detail.doc.statusLabel || ""
                chipColor: detail.doc.statusColor || TilloraTheme.textMuted
            }
            AppText {
                visible: text.length > 0
                text: detail.doc.creatorText || ""
                muted: true
            }
        }
        AppText {
            width: parent.width
            visible: text.length > 0
            text: detail.doc.note || ""
            muted: true
            wrapMode: Text.Wrap
        }

        // The lines.
        Rectangle {
            id: linesBox
            width: parent.width
            height: linesColumn.implicitHeight + 2
            border.width: 1
            border.color: TilloraTheme.cardBorder
            color: "transparent"
            // As the header lays its cells out ("Đã nhận" 0 wide for returns).
            readonly property var widths: KvKit.headerCellWidths([130, -1, 80, detail.isReturn ? 0 : 80, 96, 104],
                                                                 [0, 1, 0, 0, 0, 0],
                                                                 width - 2 - 2 * TilloraTheme.spacingM - 5 * TilloraTheme.spacingS)
            Column {
                id: linesColumn
                x: 1
                y: 1
                width: parent.width - 2
                KvTableHeader {
                    width: parent.width
                    KvHeaderCell { label: L10n.t("Mã hàng"); fixedWidth: 130 }
                    KvHeaderCell { label: L10n.t("Tên hàng"); flex: 1 }
                    KvHeaderCell { label: L10n.t("Số lượng"); fixedWidth: 80; align: Text.AlignRight }
                    KvHeaderCell { label: L10n.t("Đã nhận"); fixedWidth: detail.isReturn ? 0 : 80; visible: !detail.isReturn; align: Text.AlignRight }
                    KvHeaderCell { label: L10n.t("Đơn giá"); fixedWidth: 96; align: Text.AlignRight }
                    KvHeaderCell { label: L10n.t("Thành tiền"); fixedWidth: 104; align: Text.AlignRight }
                }
                Repeater {
                    model: detail.doc.lines || []
                    delegate: Item {
                        id: lineRow
                        required property var modelData
                        required property int index
                        readonly property var w: linesBox.widths
                        width: linesColumn.width
                        height: Math.max(40, cells.implicitHeight + 2 * TilloraTheme.spacingS)
                        Rectangle { width: parent.width; height: 1; color: TilloraTheme.cardBorder }
                        Row {
                            id: cells
                            anchors.left: parent.left
                            anchors.leftMargin: TilloraTheme.spacingM
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: TilloraTheme.spacingS
                            AppText {
                                width: lineRow.w[0]
                                anchors.verticalCenter: parent.verticalCenter
                                text: lineRow.modelData.itemId
                                textStyle: TilloraTheme.BodySmall
                                font.family: TilloraTheme.monoFontFamily
                                color: TilloraTheme.primary
                                elide: Text.ElideRight
                            }
                            Column {
                                width: lineRow.w[1]
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                AppText {
                                    width: parent.width
                                    text: lineRow.modelData.name
                                    elide: Text.ElideRight
                                }
                                Rectangle {
                                    visible: lineRow.modelData.lotText.length > 0
                                    width: lotLabel.implicitWidth + 2 * TilloraTheme.spacingS
                                    height: lotLabel.implicitHeight + 4
                                    radius: 4
                                    color: TilloraTheme.fieldFill
                                    AppText {
                                        id: lotLabel
                                        anchors.centerIn: parent
                                        text: lineRow.modelData.lotText
                                        textStyle: TilloraTheme.LabelSmall
                                        muted: true
                                    }
                                }
                            }
                            AppText {
                                width: lineRow.w[2]
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: lineRow.modelData.qtyText
                                font.weight: Font.Bold
                            }
                            AppText {
                                visible: !detail.isReturn
                                width: lineRow.w[3]
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: lineRow.modelData.receivedText
                                muted: true
                            }
                            AppText {
                                width: lineRow.w[4]
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: lineRow.modelData.costText
                            }
                            AppText {
                                width: lineRow.w[5]
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: lineRow.modelData.totalText
                                font.weight: Font.Bold
                            }
                        }
                    }
                }
            }
        }

        // The buttons beside the totals.
        Item {
            width: parent.width
            height: Math.max(actionFlow.implicitHeight, totals.implicitHeight)
            Flow {
                id: actionFlow
                objectName: "detailActions"
                width: parent.width - totals.width - TilloraTheme.spacingL
                spacing: TilloraTheme.spacingS
                Repeater {
                    model: detail.doc.actions || []
                    delegate: AppButton {
                        required property var modelData
                        objectName: "action_" + modelData.key
                        kind: modelData.style === "filled" ? AppButton.Filled : AppButton.Outlined
                        danger: modelData.style === "danger"
                        iconName: modelData.icon
                        text: modelData.label
                        enabled: !detail.listState.acting
                        busy: detail.listState.actingKey === modelData.key
                              || (detail.listState.actingKey === "pay" && (modelData.key === "pay" || modelData.key === "payDebt"))
                        onClicked: detail.listState.act(modelData.key)
                    }
                }
            }
            Column {
                id: totals
                objectName: "detailTotals"
                anchors.right: parent.right
                width: 280
                Repeater {
                    model: detail.doc.totals || []
                    delegate: KvMetaTotalRow {
                        required property var modelData
                        label: modelData.label
                        value: modelData.value
                        emphasized: modelData.emphasis
                        valueColor: modelData.warn ? TilloraTheme.amberText : TilloraTheme.text
                    }
                }
            }
        }
    }
}
