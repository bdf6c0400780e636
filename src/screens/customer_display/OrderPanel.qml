pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CustomerDisplay

// The order being rung up: title, column heads, the lines (scrolling when long) and the totals.
Rectangle {
    id: panel
    required property CustomerDisplayScreenState state
    property real unit: 1
    readonly property real pad: TilloraTheme.spacingXl * unit
    readonly property int bodySize: Math.round(TilloraTheme.font(TilloraTheme.BodyLarge).pixelSize * unit)
    readonly property int smallSize: Math.round(TilloraTheme.font(TilloraTheme.BodyMedium).pixelSize * unit)

    color: TilloraTheme.surface

    // Widths of the four columns: 5, 2, 1 and 2 parts of the row.
    function col(parts, width) { return width * parts / 10 }

    AppText {
        id: title
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: panel.pad
        text: L10n.t("KIỂM TRA ĐƠN HÀNG")
        font.pixelSize: Math.round(TilloraTheme.font(TilloraTheme.HeadlineSmall).pixelSize * panel.unit)
        font.weight: Font.Bold
        color: TilloraTheme.primary
    }

    Row {
        id: head
        anchors.top: title.bottom
        anchors.topMargin: TilloraTheme.spacingL * panel.unit
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: panel.pad
        anchors.rightMargin: panel.pad
        readonly property real w: width
        AppText {
            width: panel.col(5, head.w); text: L10n.t("SẢN PHẨM"); muted: true
            font.pixelSize: panel.smallSize; font.weight: Font.DemiBold; elide: Text.ElideRight
        }
        AppText {
            width: panel.col(2, head.w); text: L10n.t("ĐƠN GIÁ"); muted: true; horizontalAlignment: Text.AlignRight
            font.pixelSize: panel.smallSize; font.weight: Font.DemiBold; elide: Text.ElideRight
        }
        AppText {
            width: panel.col(1, head.w); text: L10n.t("SL"); muted: true; horizontalAlignment: Text.AlignHCenter
            font.pixelSize: panel.smallSize; font.weight: Font.DemiBold
        }
        AppText {
            width: panel.col(2, head.w); text: L10n.t("THÀNH TIỀN"); muted: true; horizontalAlignment: Text.AlignRight
            font.pixelSize: panel.smallSize; font.weight: Font.DemiBold; elide: Text.ElideRight
        }
    }
    Rectangle {
        id: headRule
        anchors.top: head.bottom
        anchors.topMargin: TilloraTheme.spacingS * panel.unit
        anchors.left: head.left
        anchors.right: head.right
        height: 2
        color: TilloraTheme.cardBorder
    }

    ListView {
        id: list
        objectName: "orderLines"
        anchors.top: headRule.bottom
        anchors.bottom: totals.top
        anchors.bottomMargin: TilloraTheme.spacingM * panel.unit
        anchors.left: head.left
        anchors.right: head.right
        clip: true
        model: panel.state.lines
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            id: row
            required property int index
            required property string name
            required property string options
            required property string promoText
            required property string unitPriceText
            required property string qtyText
            required property string lineTotalText
            width: ListView.view.width
            height: cells.height + 2 * TilloraTheme.spacingM * panel.unit

            Row {
                id: cells
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                Column {
                    width: panel.col(5, cells.width)
                    spacing: 2
                    AppText {
                        width: parent.width; text: row.name; wrapMode: Text.Wrap
                        font.pixelSize: panel.bodySize; font.weight: Font.Bold
                    }
                    AppText {
                        width: parent.width; visible: row.options !== ""; text: row.options; muted: true
                        wrapMode: Text.Wrap; font.pixelSize: panel.smallSize
                    }
                    AppText {
                        width: parent.width; visible: row.promoText !== ""; text: row.promoText
                        wrapMode: Text.Wrap; font.pixelSize: panel.smallSize; font.italic: true
                        color: TilloraTheme.amberText
                    }
                }
                AppText {
                    width: panel.col(2, cells.width); text: row.unitPriceText; horizontalAlignment: Text.AlignRight
                    font.pixelSize: panel.bodySize
                }
                AppText {
                    width: panel.col(1, cells.width); text: row.qtyText; horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: panel.bodySize
                }
                AppText {
                    width: panel.col(2, cells.width); text: row.lineTotalText; horizontalAlignment: Text.AlignRight
                    font.pixelSize: panel.bodySize; font.weight: Font.Bold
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

    AppText {
        objectName: "orderEmpty"
        anchors.centerIn: list
        visible: list.count === 0
        text: L10n.t("Đang chọn món...")
        muted: true
        font.pixelSize: panel.bodySize
    }

    Column {
        id: totals
        anchors.bottom: parent.bottom
        anchors.left: head.left
        anchors.right: head.right
        anchors.bottomMargin: panel.pad
        spacing: TilloraTheme.spacingS * panel.unit

        Rectangle { width: parent.width; height: 2; color: TilloraTheme.cardBorder }
        TotalRow { label: L10n.t("Thành tiền"); value: panel.state.subtotalText; size: panel.bodySize }
        TotalRow { label: L10n.t("Trong đó VAT"); value: panel.state.taxText; size: panel.bodySize }
        TotalRow {
            visible: panel.state.showDiscount
            label: panel.state.discountLabel
            value: panel.state.discountText
            size: panel.bodySize
        }
        TotalRow {
            objectName: "orderPaidBefore"
            visible: panel.state.showPaidBefore
            label: L10n.t("Đã thanh toán")
            value: panel.state.paidBeforeText
            size: panel.bodySize
        }
        TotalRow {
            objectName: "orderTotal"
            label: panel.state.showPaidBefore ? L10n.t("CÒN PHẢI TRẢ") : L10n.t("TỔNG CỘNG")
            value: panel.state.totalText
            size: Math.round(TilloraTheme.font(TilloraTheme.HeadlineMedium).pixelSize * panel.unit)
            strong: true
        }
    }
}
