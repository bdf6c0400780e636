pragma ComponentBehavior: Bound
import QtQuick
import QtQml.Models
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Pos

// The bill of the selected table: the header with its state, the table's operations, a guest's call,
// the lines and the footer with the totals and the bill's buttons. The footer takes its full height
// so that the pay button is always in reach, and the lines scroll in what is left; only when that
// would leave less than about one and a half lines (the short pane under a narrow floor) does the
// footer scroll. Short panes (768-high terminals) tighten the gaps. Without a table, only the empty state.
Rectangle {
    id: pane
    objectName: "billPane"
    required property BillPaneState bill

    // A pane lower than this (a window under about 850 high) tightens its gaps and rows.
    readonly property bool compact: height < 760
    readonly property real pad: compact ? TilloraTheme.spacingS : TilloraTheme.spacingM
    readonly property real rest: height - top.height - 4 * pad
    // About one and a half lines of the bill (so that the list shows it goes on) stay in sight
    // before the footer gives up any of its height.
    readonly property real linesMinHeight: 96
    readonly property real footerHeight: Math.max(0, Math.min(footer.naturalHeight, rest - linesMinHeight))
    // The height that shows the whole footer under about two lines (a pane in a scrolling page may
    // grow to it).
    readonly property real wholeHeight: hasTableAndLines
                                        ? top.height + 4 * pad + footer.naturalHeight + 128
                                        : 0
    readonly property bool hasTableAndLines: bill.hasTable && bill.hasLines

    radius: TilloraTheme.cardRadius
    color: TilloraTheme.surface
    border.width: TilloraTheme.cardBorderWidth
    border.color: TilloraTheme.cardBorder
    clip: true

    component TotalLine: Item {
        id: totalLine
        property string label
        property string amount
        property bool strong: false
        width: footer.width
        implicitHeight: Math.max(labelText.implicitHeight, amountText.implicitHeight)
        AppText {
            id: labelText
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: totalLine.label
            textStyle: totalLine.strong ? TilloraTheme.TitleMedium : TilloraTheme.BodyMedium
            font.weight: totalLine.strong ? Font.Bold : Font.Normal
            muted: !totalLine.strong
        }
        AppText {
            id: amountText
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: totalLine.amount
            textStyle: totalLine.strong ? TilloraTheme.TitleLarge : TilloraTheme.BodyMedium
            font.weight: Font.Bold
            color: totalLine.strong ? TilloraTheme.stateTeal : TilloraTheme.text
        }
    }

    // The customer or the promotion as a compact chip: what is chosen, and a tap to choose.
    component PickLine: Rectangle {
        id: pickLine
        property string iconName
        property string text
        property bool highlighted: false
        property string buttonText
        signal picked()
        implicitHeight: TilloraTheme.touchTarget
        radius: TilloraTheme.buttonRadius
        color: pickLine.highlighted ? Qt.alpha(TilloraTheme.stateTeal, 0.12) : TilloraTheme.fieldFill
        border.width: 1
        border.color: pickLine.highlighted ? Qt.alpha(TilloraTheme.stateTeal, 0.5) : TilloraTheme.cardBorder
        Accessible.role: Accessible.Button
        Accessible.name: buttonText
        TapHandler { onTapped: pickLine.picked() }
        AppIcon {
            id: pickIcon
            x: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            name: pickLine.iconName
            size: 18
            color: pickLine.highlighted ? TilloraTheme.stateTeal : TilloraTheme.textMuted
        }
        AppText {
            anchors.left: pickIcon.right
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.right: chevron.left
            anchors.verticalCenter: parent.verticalCenter
            text: pickLine.text
            textStyle: TilloraTheme.BodyMedium
            font.weight: pickLine.highlighted ? Font.DemiBold : Font.Normal
            color: pickLine.highlighted ? TilloraTheme.stateTeal : TilloraTheme.text
            elide: Text.ElideRight
        }
        AppIcon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingXs
            anchors.verticalCenter: parent.verticalCenter
            name: "expand"
            size: 16
            color: TilloraTheme.textMuted
        }
    }

    BillEmpty {
        objectName: "noTableEmpty"
        anchors.fill: parent
        visible: !pane.bill.hasTable
        // Shown untranslated.
        title: pane.bill.noTableTitle
        hint: pane.bill.noTableHint
    }

    Column {
        id: top
        visible: pane.bill.hasTable
        x: pane.pad
        y: pane.pad
        width: pane.width - 2 * pane.pad
        spacing: pane.compact ? TilloraTheme.spacingS : TilloraTheme.spacingM

        // Header.
        Item {
            width: parent.width
            height: 36
            Row {
                id: headline
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - tools.width - TilloraTheme.spacingS
                spacing: TilloraTheme.spacingS
                clip: true
                AppIcon {
                    id: chair
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chair"
                    size: 20
                    color: TilloraTheme.textMuted
                }
                AppText {
                    id: tableTitle
                    objectName: "billTableTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: pane.bill.tableTitle
                    textStyle: TilloraTheme.TitleMedium
                    font.weight: Font.Bold
                }
                // On a narrow pane the bill number gives way, never the table's state.
                SmallStatus {
                    objectName: "billNumber"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: pane.bill.billNoText !== ""
                    width: Math.max(0, Math.min(implicitWidth, headline.width - chair.width - tableTitle.width
                                                - tableState.width - 3 * headline.spacing))
                    text: pane.bill.billNoText
                    tone: TilloraTheme.stateSlate
                }
                SmallStatus {
                    id: tableState
                    objectName: "billTableState"
                    anchors.verticalCenter: parent.verticalCenter
                    text: pane.bill.stateLabel
                    tone: pane.bill.stateColor
                }
            }
            Row {
                id: tools
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                AppIconButton {
                    objectName: "multiCancelToggle"
                    fingerReach: true
                    visible: pane.bill.hasLines
                    iconName: pane.bill.multiCancelMode ? "collapse" : "list-remove"
                    iconColor: pane.bill.multiCancelMode ? TilloraTheme.stateRed : TilloraTheme.text
                    toolTip: pane.bill.multiCancelTip
                    onClicked: pane.bill.toggleMultiCancelMode()
                }
                AppIconButton {
                    objectName: "closeBill"
                    fingerReach: true
                    iconName: "close"
                    toolTip: L10n.t("Đóng bill đang xem")
                    onClicked: pane.bill.closeBill()
                }
            }
        }

        // Operations: adding on the left, the table's moves as one row of icon tiles on the right.
        Row {
            id: ops
            width: parent.width
            spacing: TilloraTheme.spacingS
            readonly property int iconTiles: pane.bill.hasSavedLines ? 3 : 0
            readonly property real addWidth: (width - iconTiles * (TilloraTheme.touchTarget + spacing)
                                              - (pane.bill.retailEnabled ? spacing : 0))
                                             / (pane.bill.retailEnabled ? 2 : 1)
            BillOpButton {
                objectName: "addFnb"
                width: ops.addWidth
                iconName: "add"
                text: L10n.t("Thêm món FnB")
                onClicked: pane.bill.addFnb()
            }
            BillOpButton {
                objectName: "addRetail"
                visible: pane.bill.retailEnabled
                width: ops.addWidth
                iconName: "cart"
                text: L10n.t("Thêm retail")
                onClicked: pane.bill.addRetail()
            }
            BillOpButton {
                objectName: "moveTable"
                visible: pane.bill.hasSavedLines
                iconOnly: true
                iconName: "move"
                text: L10n.t("Chuyển bàn")
                onClicked: pane.bill.requestAction("moveTable")
            }
            BillOpButton {
                objectName: "mergeTable"
                visible: pane.bill.hasSavedLines
                iconOnly: true
                iconName: "merge"
                text: L10n.t("Gộp bàn")
                onClicked: pane.bill.requestAction("mergeTable")
            }
            BillOpButton {
                objectName: "splitBill"
                visible: pane.bill.hasSavedLines
                iconOnly: true
                iconName: "split"
                text: L10n.t("Tách bill / thanh toán riêng")
                onClicked: pane.bill.requestAction("splitBill")
            }
        }

        // A guest's call.
        Rectangle {
            objectName: "callBanner"
            visible: pane.bill.calling
            width: parent.width
            height: Math.max(callText.implicitHeight, resolve.drawnHeight) + 2 * TilloraTheme.spacingS
            radius: TilloraTheme.buttonRadius
            color: Qt.alpha(TilloraTheme.stateRed, 0.10)
            border.width: 1
            border.color: Qt.alpha(TilloraTheme.stateRed, 0.45)
            AppIcon {
                id: callIcon
                x: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                name: "bell"
                size: 18
                color: TilloraTheme.stateRed
            }
            AppText {
                id: callText
                objectName: "callText"
                x: callIcon.x + callIcon.width + TilloraTheme.spacingS
                width: resolve.x - x - TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                text: pane.bill.callText
                textStyle: TilloraTheme.BodyMedium
                font.weight: Font.DemiBold
                color: TilloraTheme.stateRed
                wrapMode: Text.Wrap
            }
            AppButton {
                id: resolve
                objectName: "resolveCall"
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                // Drawn 34 high to keep the lines in sight; the press takes the finger's 44 around it,
                // into the banner's own margin.
                readonly property real drawnHeight: 34
                implicitHeight: TilloraTheme.touchTarget
                topInset: (implicitHeight - drawnHeight) / 2
                bottomInset: topInset
                leftPadding: TilloraTheme.spacingM
                danger: true
                text: L10n.t("Đã xử lý")
                onClicked: pane.bill.resolveCall()
            }
        }
    }

    // Lines: what the footer leaves, or the whole of it for the empty state.
    Item {
        id: linesArea
        visible: pane.bill.hasTable
        x: pane.pad
        y: top.y + top.height + pane.pad
        width: top.width
        height: pane.bill.hasLines ? pane.rest - pane.footerHeight : pane.rest

        BillEmpty {
            objectName: "noOrderEmpty"
            anchors.fill: parent
            visible: !pane.bill.hasLines
            title: L10n.t("Bàn chưa có order")
            hint: L10n.t("Thêm món FnB/retail hoặc chờ khách gọi món từ tablet.")
        }

        ListView {
            id: lines
            objectName: "billLines"
            visible: pane.bill.hasLines
            width: parent.width
            height: parent.height - (multiCancel.visible ? multiCancel.height + TilloraTheme.spacingS : 0)
            clip: true
            spacing: TilloraTheme.spacingS
            boundsBehavior: Flickable.StopAtBounds
            model: pane.bill.lines
            delegate: BillLineRow {
                // Whole pixels: a border on a fractional edge is clipped away.
                width: Math.floor(lines.width) - 1
                bill: pane.bill
            }
        }

        AppButton {
            id: multiCancel
            objectName: "multiCancelButton"
            visible: pane.bill.multiCancelMode && pane.bill.hasLines
            anchors.bottom: parent.bottom
            width: parent.width
            danger: true
            enabled: pane.bill.selectionCount > 0
            text: pane.bill.multiCancelText
            onClicked: pane.bill.confirmMultiCancel()
        }
    }

    // Footer: its full height when the pane has room, else what the lines leave, scrolling.
    // A list over fixed rows rather than a column: rows scrolled out of sight are not drawn at all
    // (the software scene graph does not clip drawn icons).
    ListView {
        id: footer
        objectName: "billFooter"
        visible: pane.bill.hasTable && pane.bill.hasLines
        x: pane.pad
        y: linesArea.y + linesArea.height + pane.pad
        width: top.width
        height: pane.footerHeight
        interactive: naturalHeight > height + 0.5
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        spacing: pane.compact ? 4 : 6
        // The rows' heights and gaps added up (a hidden row gives back its gap): the list itself only
        // lays out the rows in sight, so its contentHeight is an estimate.
        readonly property real naturalHeight: {
            let sum = -spacing
            for (let i = 0; i < footerRows.count; ++i)
                sum += footerRows.get(i).height + spacing
            return sum
        }
        model: ObjectModel {
            id: footerRows

            Row {
                width: footer.width
                height: TilloraTheme.touchTarget
                spacing: TilloraTheme.spacingS
                PickLine {
                    objectName: "customerLine"
                    width: (parent.width - parent.spacing) / 2
                    iconName: "person"
                    text: pane.bill.customerText
                    buttonText: L10n.t("Chọn khách")
                    onPicked: pane.bill.requestAction("pickCustomer")
                }
                PickLine {
                    objectName: "voucherLine"
                    width: (parent.width - parent.spacing) / 2
                    iconName: "ticket"
                    text: pane.bill.voucherText
                    highlighted: pane.bill.hasVoucher
                    buttonText: L10n.t("Chọn CTKM")
                    onPicked: pane.bill.requestAction("pickOrderVoucher")
                }
            }
            TotalLine {
                label: L10n.t("Tạm tính")
                amount: pane.bill.subtotalText
            }
            // A hidden row of the list gives back its gap as well.
            TotalLine {
                visible: pane.bill.discountVisible
                height: visible ? implicitHeight : -footer.spacing
                label: pane.bill.discountLabel
                amount: pane.bill.discountText
            }
            TotalLine {
                visible: pane.bill.vatVisible
                height: visible ? implicitHeight : -footer.spacing
                label: L10n.t("Trong đó VAT")
                amount: pane.bill.vatText
            }
            TotalLine {
                objectName: "totalLine"
                strong: true
                label: L10n.t("Tổng cộng")
                amount: pane.bill.totalText
            }
            AppButton {
                objectName: "sendKitchen"
                visible: pane.bill.hasPendingLines
                height: visible ? implicitHeight : -footer.spacing
                width: footer.width
                // Not "Xác nhận": the pay button already reads "Xác nhận món…" while lines wait.
                iconName: "forward"
                success: true
                text: L10n.t("Gửi món vào bếp/bar")
                enabled: !pane.bill.busy
                onClicked: pane.bill.requestAction("sendKitchen")
            }
            Row {
                width: footer.width
                height: TilloraTheme.touchTarget
                spacing: TilloraTheme.spacingS
                AppButton {
                    objectName: "discountButton"
                    width: (parent.width - parent.spacing) / 2
                    kind: AppButton.Outlined
                    leftPadding: TilloraTheme.spacingS
                    iconName: "percent"
                    text: L10n.t("% Giảm giá")
                    enabled: !pane.bill.busy
                    onClicked: pane.bill.requestAction("setDiscount")
                }
                AppButton {
                    objectName: "prebillButton"
                    width: (parent.width - parent.spacing) / 2
                    kind: AppButton.Outlined
                    leftPadding: TilloraTheme.spacingS
                    iconName: "print"
                    text: L10n.t("In tạm tính")
                    enabled: !pane.bill.busy
                    onClicked: pane.bill.requestAction("printPrebill")
                }
            }
            AppButton {
                objectName: "payButton"
                width: footer.width
                implicitHeight: 48
                danger: pane.bill.payDanger
                text: pane.bill.payText
                busy: pane.bill.busy
                // A save alone shows the ring and keeps the button: only opening a checkout stops it.
                enabled: !pane.bill.openingCheckout
                onClicked: pane.bill.requestAction("openCheckout")
            }
        }
    }
}
