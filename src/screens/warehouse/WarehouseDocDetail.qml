pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// The lines of the unfolded document (a transfer's outgoing ones) under its row: the note, then a
// bordered table of name, lot, expiry, quantity and cost. A spinner while it is read or when the read
// failed (folding and unfolding the row reads it again).
Rectangle {
    id: detail
    objectName: "docDetail"
    required property WarehouseDocPageState state
    implicitHeight: state.detailShown ? body.implicitHeight + 2 * TilloraTheme.spacingM : 56
    color: TilloraTheme.pageBackground

    AppSpinner {
        objectName: "docDetailLoading"
        anchors.centerIn: parent
        size: 22
        visible: !detail.state.detailShown
    }
    Column {
        id: body
        visible: detail.state.detailShown
        x: TilloraTheme.spacingXl
        y: TilloraTheme.spacingM
        width: parent.width - 2 * TilloraTheme.spacingXl
        spacing: TilloraTheme.spacingS
        AppText {
            visible: text !== ""
            width: parent.width
            text: detail.state.detailNote
            muted: true
            wrapMode: Text.Wrap
        }
        Rectangle {
            width: parent.width
            height: table.implicitHeight + 2
            radius: TilloraTheme.cardRadius
            color: TilloraTheme.surface
            border.width: 1
            border.color: TilloraTheme.cardBorder
            Column {
                id: table
                x: 1
                y: 1
                width: parent.width - 2
                KvTableHeader {
                    width: parent.width
                    KvHeaderCell { label: L10n.t("Tên hàng"); flex: 1 }
                    KvHeaderCell { label: L10n.t("Lô"); fixedWidth: 120 }
                    KvHeaderCell { label: L10n.t("HSD"); fixedWidth: 100 }
                    KvHeaderCell { label: L10n.t("Số lượng"); fixedWidth: 90; align: Text.AlignRight }
                    KvHeaderCell { label: L10n.t("Giá vốn"); fixedWidth: 110; align: Text.AlignRight }
                }
                Repeater {
                    model: detail.state.detailLines
                    delegate: Row {
                        id: line
                        required property var modelData
                        x: TilloraTheme.spacingM
                        width: table.width - 2 * TilloraTheme.spacingM
                        height: 36
                        spacing: TilloraTheme.spacingS
                        AppText {
                            width: parent.width - 120 - 100 - 90 - 110 - 4 * parent.spacing
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.modelData.name
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        AppText {
                            width: 120
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.modelData.lot
                            elide: Text.ElideRight
                        }
                        AppText {
                            width: 100
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.modelData.expiry
                        }
                        AppText {
                            width: 90
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.modelData.qty
                            horizontalAlignment: Text.AlignRight
                            font.weight: Font.Bold
                        }
                        AppText {
                            width: 110
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.modelData.cost
                            horizontalAlignment: Text.AlignRight
                        }
                    }
                }
            }
        }
    }
}
