pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Pos

// One line of the bill: quantity and name, the amount (the listed amount struck before it when the
// price was changed), the kitchen state, options and note, the combo and promotion chips, and the ×
// that cancels it. In multi-cancel mode a tap picks the line instead.
Rectangle {
    id: row
    required property BillPaneState bill
    required property int index
    required property string title
    required property string amountText
    required property string listedAmountText
    required property bool overridden
    required property string statusLabel
    required property color statusColor
    required property string detailText
    required property string comboLabel
    required property bool voucherChip
    required property string voucherText
    required property bool hasVoucher
    required property string cancelTip
    required property bool selected
    // On its way to the server: dimmed, and neither edited nor removed until it is saved.
    required property bool saving

    objectName: "billLine_" + index
    implicitHeight: body.implicitHeight + 2 * TilloraTheme.spacingS
    radius: 10
    color: selected ? Qt.alpha(TilloraTheme.stateRed, 0.10) : TilloraTheme.surface
    border.width: 1
    border.color: selected ? TilloraTheme.stateRed : TilloraTheme.cardBorder
    opacity: saving ? 0.6 : 1

    TapHandler {
        onTapped: row.bill.multiCancelMode ? row.bill.toggleSelection(row.index) : row.bill.editLine(row.index)
    }

    Row {
        id: body
        x: TilloraTheme.spacingS
        y: TilloraTheme.spacingS
        width: parent.width - 2 * TilloraTheme.spacingS
        spacing: TilloraTheme.spacingS

        // The multi-cancel marker.
        Item {
            visible: row.bill.multiCancelMode
            width: 22
            height: 22
            Rectangle {
                anchors.fill: parent
                visible: row.selected
                radius: width / 2
                color: TilloraTheme.stateRed
                AppIcon {
                    anchors.centerIn: parent
                    name: "check"
                    size: 15
                    color: TilloraTheme.onPrimary
                }
            }
            AppIcon {
                anchors.centerIn: parent
                visible: !row.selected
                name: "circle"
                size: 22
                color: TilloraTheme.textMuted
            }
        }

        Column {
            width: body.width - (row.bill.multiCancelMode ? 22 : cancel.width) - body.spacing
            spacing: TilloraTheme.spacingXs

            Item {
                width: parent.width
                height: Math.max(name.height, amounts.height)
                AppText {
                    id: name
                    width: parent.width - amounts.width - TilloraTheme.spacingS
                    text: row.title
                    textStyle: TilloraTheme.TitleSmall
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Column {
                    id: amounts
                    anchors.right: parent.right
                    AppText {
                        anchors.right: parent.right
                        visible: row.overridden
                        text: row.listedAmountText
                        textStyle: TilloraTheme.LabelSmall
                        font.strikeout: true
                        muted: true
                    }
                    AppText {
                        objectName: "lineAmount"
                        anchors.right: parent.right
                        text: row.amountText
                        textStyle: TilloraTheme.LabelLarge
                        font.weight: Font.Bold
                        color: row.overridden ? TilloraTheme.stateTeal : TilloraTheme.textMuted
                    }
                }
            }

            Flow {
                width: parent.width
                spacing: TilloraTheme.spacingXs
                SmallStatus {
                    text: row.statusLabel
                    tone: row.statusColor
                    fill: 0.13
                }
                AppText {
                    visible: row.detailText !== ""
                    height: 22
                    width: Math.min(implicitWidth, parent.width)
                    verticalAlignment: Text.AlignVCenter
                    text: row.detailText
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                    elide: Text.ElideRight
                }
                Rectangle {
                    visible: row.comboLabel !== ""
                    width: comboRow.implicitWidth + 2 * TilloraTheme.spacingS
                    height: 22
                    radius: 6
                    color: Qt.alpha(TilloraTheme.stateTeal, 0.12)
                    Row {
                        id: comboRow
                        anchors.centerIn: parent
                        spacing: 4
                        AppIcon { name: "gift"; size: 13; color: TilloraTheme.stateTeal; anchors.verticalCenter: parent.verticalCenter }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.comboLabel
                            textStyle: TilloraTheme.LabelSmall
                            color: TilloraTheme.stateTeal
                        }
                    }
                }
                Rectangle {
                    objectName: "lineVoucherChip"
                    visible: row.voucherChip
                    width: voucherRow.implicitWidth + 2 * TilloraTheme.spacingS
                    height: 22
                    radius: 6
                    color: row.hasVoucher ? Qt.alpha(TilloraTheme.stateTeal, 0.12) : "transparent"
                    border.width: row.hasVoucher ? 0 : 1
                    border.color: TilloraTheme.outlinedButtonBorder
                    Row {
                        id: voucherRow
                        anchors.centerIn: parent
                        spacing: 4
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "gift"
                            size: 13
                            color: row.hasVoucher ? TilloraTheme.stateTeal : TilloraTheme.textMuted
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.voucherText
                            textStyle: TilloraTheme.LabelSmall
                            color: row.hasVoucher ? TilloraTheme.stateTeal : TilloraTheme.textMuted
                        }
                    }
                    TapHandler { onTapped: row.bill.pickLineVoucher(row.index) }
                }
            }
        }

        AppIconButton {
            id: cancel
            objectName: "cancelLine_" + row.index
            visible: !row.bill.multiCancelMode
            width: visible ? TilloraTheme.touchTarget : 0
            height: TilloraTheme.touchTarget
            iconName: "close"
            iconColor: TilloraTheme.stateRed
            toolTip: row.cancelTip
            enabled: !row.saving
            onClicked: row.bill.cancelLine(row.index)
        }
    }
}
