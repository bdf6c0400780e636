pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// The unfolded count under its row: the heading, the note, its lines with the expected, counted and
// difference quantities, and for a draft the three decisions.
Rectangle {
    id: panel
    objectName: "stocktakeDetail"
    required property StocktakePageState state
    // The list lets go of its state while its rows are still being taken down: read it with care.
    readonly property var detail: state ? state.detail : ({})
    readonly property bool ready: state !== null && !state.detailLoading && detail.code !== undefined
    readonly property bool acting: state !== null && state.acting
    readonly property real numberWidth: 80
    readonly property real codeWidth: width < 900 ? 100 : 130
    readonly property real lotWidth: width < 900 ? 80 : 110

    implicitHeight: ready ? content.implicitHeight + 2 * TilloraTheme.spacingL : 56
    color: TilloraTheme.primaryContainer

    function deltaColor(kind) {
        return kind === "up" ? WarehouseLook.fine : kind === "down" ? WarehouseLook.expired : TilloraTheme.textMuted
    }

    AppSpinner {
        anchors.centerIn: parent
        size: 22
        visible: !panel.ready
    }

    Column {
        id: content
        visible: panel.ready
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingL
        width: parent.width - 2 * TilloraTheme.spacingL
        spacing: TilloraTheme.spacingM

        Flow {
            width: parent.width
            spacing: TilloraTheme.spacingM
            AppText {
                text: panel.detail.code ?? ""
                textStyle: TilloraTheme.TitleMedium
                font.family: TilloraTheme.monoFontFamily
                font.weight: Font.Bold
            }
            KvStatusChip {
                label: panel.detail.statusLabel ?? ""
                chipColor: KvKit.statusColor(panel.detail.status ?? "")
            }
            AppText {
                text: panel.detail.head ?? ""
                muted: true
            }
        }
        AppText {
            width: parent.width
            visible: text !== ""
            text: panel.detail.note ?? ""
            muted: true
            wrapMode: Text.Wrap
        }

        Rectangle {
            width: parent.width
            height: lineColumn.implicitHeight
            color: TilloraTheme.surface
            border.width: TilloraTheme.cardBorderWidth
            border.color: TilloraTheme.cardBorder
            Column {
                id: lineColumn
                width: parent.width
                KvTableHeader {
                    width: parent.width
                    KvHeaderCell { label: L10n.t("Mã hàng"); fixedWidth: panel.codeWidth }
                    KvHeaderCell { label: L10n.t("Tên hàng"); flex: 1 }
                    KvHeaderCell { label: L10n.t("Lô"); fixedWidth: panel.lotWidth }
                    KvHeaderCell { label: L10n.t("HSD"); fixedWidth: 96 }
                    KvHeaderCell { label: L10n.t("Tồn kho"); fixedWidth: panel.numberWidth; align: Text.AlignRight }
                    KvHeaderCell { label: L10n.t("Thực tế"); fixedWidth: panel.numberWidth; align: Text.AlignRight }
                    KvHeaderCell { label: L10n.t("Lệch"); fixedWidth: panel.numberWidth; align: Text.AlignRight }
                }
                Repeater {
                    model: panel.detail.lines ?? []
                    delegate: Item {
                        id: line
                        required property var modelData
                        width: lineColumn.width
                        height: 36
                        Row {
                            anchors.fill: parent
                            anchors.leftMargin: TilloraTheme.spacingM
                            anchors.rightMargin: TilloraTheme.spacingM
                            spacing: TilloraTheme.spacingS
                            AppText {
                                width: panel.codeWidth
                                anchors.verticalCenter: parent.verticalCenter
                                text: line.modelData.code
                                font.family: TilloraTheme.monoFontFamily
                                color: WarehouseLook.accent
                                elide: Text.ElideRight
                            }
                            AppText {
                                width: parent.width - panel.codeWidth - panel.lotWidth - 96 - 3 * panel.numberWidth - 6 * parent.spacing
                                anchors.verticalCenter: parent.verticalCenter
                                text: line.modelData.name
                                elide: Text.ElideRight
                            }
                            AppText {
                                width: panel.lotWidth
                                anchors.verticalCenter: parent.verticalCenter
                                text: line.modelData.lot
                                elide: Text.ElideRight
                            }
                            AppText {
                                width: 96
                                anchors.verticalCenter: parent.verticalCenter
                                text: line.modelData.exp
                            }
                            AppText {
                                width: panel.numberWidth
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: line.modelData.expected
                            }
                            AppText {
                                width: panel.numberWidth
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: line.modelData.counted
                                font.weight: Font.Bold
                            }
                            AppText {
                                width: panel.numberWidth
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: line.modelData.delta
                                color: panel.deltaColor(line.modelData.deltaKind)
                            }
                        }
                        Rectangle {
                            anchors.top: parent.top
                            width: parent.width
                            height: 1
                            color: TilloraTheme.cardBorder
                        }
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: visible ? cancelButton.implicitHeight : 0
            visible: panel.detail.draft === true
            AppButton {
                id: cancelButton
                objectName: "stocktakeCancel"
                kind: AppButton.Outlined
                danger: true
                iconName: "list-remove"
                text: L10n.t("Hủy phiếu")
                enabled: !panel.acting
                onClicked: panel.state.cancel()
            }
            Row {
                anchors.right: parent.right
                spacing: TilloraTheme.spacingS
                AppButton {
                    objectName: "stocktakeOpen"
                    kind: AppButton.Outlined
                    text: L10n.t("Mở phiếu")
                    enabled: !panel.acting
                    onClicked: panel.state.openDraft()
                }
                AppButton {
                    objectName: "stocktakeApprove"
                    iconName: "check"
                    text: L10n.t("Cân bằng kho")
                    busy: panel.acting
                    enabled: !panel.acting
                    onClicked: panel.state.approve()
                }
            }
        }
    }
}
