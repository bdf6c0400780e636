pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.Invoices

// The expanded bill under its row: a thin progress line until its detail is there (its failure with a
// retry), then the facts, the items with VAT and promotions, the totals, payments and refunds, the
// returns, "Xem bill" and "Xem hóa đơn (VAT)", and the folded technical log.
Rectangle {
    id: pane
    objectName: pane.tag + "invoiceDetail"
    required property InvoicesScreenState state
    // Every row holds a pane; only the expanded row's shows the detail and carries the names tests
    // look for.
    property bool shown: false
    readonly property string tag: shown ? "" : "hidden_"
    readonly property var detail: shown ? state.detail : ({})
    readonly property bool ready: shown && detail.facts !== undefined
    property bool logOpen: false

    visible: shown
    implicitHeight: !shown ? 0
                    : ready ? column.implicitHeight + 2 * TilloraTheme.spacingL
                    : pane.state.detailStatus === LoadStatus.Failed ? failed.implicitHeight + 2 * TilloraTheme.spacingL : 4
    height: implicitHeight
    color: TilloraTheme.surface
    border.width: ready ? 1 : 0
    border.color: TilloraTheme.cardBorder

    // The thin progress line while the first reply is awaited.
    Rectangle {
        objectName: pane.tag + "detailProgress"
        visible: pane.shown && !pane.ready && pane.state.detailStatus !== LoadStatus.Failed
        width: parent.width
        height: 4
        color: TilloraTheme.trackFill
        Rectangle {
            id: runner
            width: parent.width / 4
            height: parent.height
            color: TilloraTheme.primary
            NumberAnimation on x {
                from: 0
                to: pane.width
                duration: 1200
                loops: Animation.Infinite
                running: runner.visible
            }
        }
    }

    Row {
        id: failed
        objectName: pane.tag + "detailError"
        visible: pane.shown && !pane.ready && pane.state.detailStatus === LoadStatus.Failed
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingL
        spacing: TilloraTheme.spacingM
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Không tải được chi tiết hóa đơn") + " (" + pane.state.detailError + ")"
            color: TilloraTheme.error
        }
        AppButton {
            objectName: pane.tag + "detailRetry"
            kind: AppButton.Outlined
            iconName: "refresh"
            text: L10n.t("Thử lại")
            onClicked: pane.state.retryDetail()
        }
    }

    component Cell: AppText {
        required property string modelData
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        text: modelData
    }

    Column {
        id: column
        visible: pane.ready
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingL
        width: pane.width - 2 * TilloraTheme.spacingL
        spacing: TilloraTheme.spacingM

        Flow {
            width: parent.width
            spacing: TilloraTheme.spacingS
            Repeater {
                model: pane.detail.facts ?? []
                delegate: AppText {
                    required property var modelData
                    width: 220
                    text: modelData.label + ": " + modelData.value
                    elide: Text.ElideRight
                }
            }
            ReturnBadge {
                visible: (pane.detail.returnBadge ?? "") !== ""
                text: pane.detail.returnBadge ?? ""
            }
        }

        Rectangle { width: parent.width; height: 1; color: TilloraTheme.cardBorder }

        // The items: weights 4, 1, 2, 2, 2, 1.
        Column {
            id: table
            objectName: pane.tag + "detailItems"
            width: parent.width
            spacing: TilloraTheme.spacingXs
            readonly property real unit: width / 12
            Row {
                Repeater {
                    model: [[L10n.t("Mặt hàng"), 4], [L10n.t("SL"), 1], [L10n.t("Đơn giá"), 2], ["VAT", 2],
                            [L10n.t("Thành tiền"), 2], [L10n.t("Đã trả"), 1]]
                    delegate: AppText {
                        required property var modelData
                        required property int index
                        width: table.unit * modelData[1]
                        horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignRight
                        text: modelData[0]
                        font.weight: Font.Bold
                        textStyle: TilloraTheme.LabelMedium
                        elide: Text.ElideRight
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; color: TilloraTheme.cardBorder }
            Repeater {
                model: pane.detail.items ?? []
                delegate: Row {
                    id: itemRow
                    required property var modelData
                    Column {
                        width: table.unit * 4
                        AppText { width: parent.width; text: itemRow.modelData.name; wrapMode: Text.Wrap }
                        AppText {
                            visible: itemRow.modelData.code !== ""
                            text: itemRow.modelData.code
                            textStyle: TilloraTheme.LabelSmall
                            muted: true
                        }
                        Repeater {
                            model: itemRow.modelData.promos
                            delegate: AppText {
                                required property string modelData
                                text: modelData
                                textStyle: TilloraTheme.LabelSmall
                                color: TilloraTheme.success
                            }
                        }
                    }
                    Cell { width: table.unit; modelData: itemRow.modelData.qty }
                    Cell { width: table.unit * 2; modelData: itemRow.modelData.unitPrice }
                    Cell { width: table.unit * 2; modelData: itemRow.modelData.vat }
                    Cell { width: table.unit * 2; modelData: itemRow.modelData.lineTotal }
                    Cell { width: table.unit; modelData: itemRow.modelData.returned }
                }
            }
        }

        Column {
            id: totalsColumn
            objectName: pane.tag + "detailTotals"
            width: parent.width
            Repeater {
                model: pane.detail.totals ?? []
                delegate: AppText {
                    required property var modelData
                    width: totalsColumn.width
                    horizontalAlignment: Text.AlignRight
                    text: modelData.label + ": " + modelData.value
                    textStyle: modelData.tone === "total" ? TilloraTheme.TitleMedium : TilloraTheme.BodyMedium
                    font.weight: modelData.tone === "total" ? Font.ExtraBold : Font.Normal
                    color: modelData.tone === "discount" ? TilloraTheme.success : TilloraTheme.text
                }
            }
        }

        Repeater {
            model: [[L10n.t("Thanh toán"), pane.detail.payments ?? []], [L10n.t("Hoàn tiền"), pane.detail.refunds ?? []]]
            delegate: Column {
                id: block
                required property var modelData
                visible: modelData[1].length > 0
                spacing: 2
                AppText { text: block.modelData[0]; font.weight: Font.Bold }
                Repeater {
                    model: block.modelData[1]
                    delegate: AppText {
                        required property string modelData
                        text: modelData
                    }
                }
            }
        }

        Column {
            objectName: pane.tag + "detailReturns"
            visible: (pane.detail.returns ?? []).length > 0
            spacing: 2
            AppText { text: L10n.t("Hoàn hàng"); font.weight: Font.Bold }
            Repeater {
                model: pane.detail.returns ?? []
                delegate: Column {
                    id: ret
                    required property var modelData
                    AppText { text: ret.modelData.when; muted: true }
                    AppText { text: ret.modelData.amount; font.weight: Font.Bold }
                    AppText { visible: ret.modelData.id !== ""; text: ret.modelData.id }
                    AppText {
                        text: L10n.t("Trạng thái") + ": " + L10n.t("Đã hoàn tất")
                        color: TilloraTheme.success
                    }
                }
            }
        }

        Flow {
            width: parent.width
            spacing: TilloraTheme.spacingS
            AppButton {
                objectName: pane.tag + "viewBillButton"
                kind: AppButton.Outlined
                iconName: "receipt"
                text: L10n.t("Xem bill")
                busy: pane.state.openingBill
                onClicked: pane.state.openBill()
            }
            AppButton {
                objectName: pane.tag + "viewVatButton"
                visible: pane.detail.canViewVat ?? false
                kind: AppButton.Outlined
                iconName: "document"
                text: L10n.t("Xem hóa đơn (VAT)")
                onClicked: pane.state.openVat()
            }
        }

        Column {
            width: parent.width
            spacing: 2
            AppText {
                objectName: pane.tag + "timelineToggle"
                text: (pane.logOpen ? "▾ " : "▸ ") + L10n.t("Nhật ký kỹ thuật")
                textStyle: TilloraTheme.LabelMedium
                muted: true
                TapHandler { onTapped: pane.logOpen = !pane.logOpen }
            }
            Repeater {
                model: pane.logOpen ? (pane.detail.timeline ?? []) : []
                delegate: AppText {
                    required property string modelData
                    text: modelData
                    textStyle: TilloraTheme.LabelSmall
                    muted: true
                }
            }
        }
    }
}
