pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// The lots of the current warehouse, one card each in the server's order: name, lot number and
// expiry, quantity, and the badge "Hết hạn" (red), "Còn N ngày" (amber within 7 days, else green);
// the card's border is amber while the lot is in warning.
ListView {
    id: list
    objectName: "warehouseLots"
    required property WarehouseScreenState state

    clip: true
    // Hidden, it holds no rows: each load would make its rows again for nothing.
    model: list.visible ? list.state.lots : null
    spacing: TilloraTheme.spacingS
    topMargin: TilloraTheme.spacingM
    bottomMargin: TilloraTheme.spacingM
    leftMargin: TilloraTheme.spacingL
    rightMargin: TilloraTheme.spacingL

    AppText {
        objectName: "lotsEmpty"
        anchors.centerIn: parent
        visible: list.count === 0
        text: L10n.t("Chưa có lô hàng nào")
        muted: true
    }

    delegate: Rectangle {
        id: card
        required property string name
        required property string lotLine
        required property string qtyText
        required property string badge
        required property string badgeKind
        required property bool warning
        width: list.width - list.leftMargin - list.rightMargin
        height: 64
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.surface
        border.width: 1
        border.color: card.warning ? WarehouseLook.warn : TilloraTheme.cardBorder

        Column {
            anchors.left: parent.left
            anchors.leftMargin: TilloraTheme.spacingL
            anchors.right: side.left
            anchors.rightMargin: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            AppText {
                width: parent.width
                text: card.name
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            AppText {
                width: parent.width
                text: card.lotLine
                textStyle: TilloraTheme.BodySmall
                muted: true
                elide: Text.ElideRight
            }
        }
        Row {
            id: side
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingL
            anchors.verticalCenter: parent.verticalCenter
            spacing: TilloraTheme.spacingM
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: card.qtyText
                font.weight: Font.Bold
            }
            Rectangle {
                objectName: "lotBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: card.badge !== ""
                width: badgeText.implicitWidth + 2 * TilloraTheme.spacingS
                height: 24
                radius: 12
                color: card.warning ? WarehouseLook.warnSoft : WarehouseLook.fineSoft
                AppText {
                    id: badgeText
                    anchors.centerIn: parent
                    text: card.badge
                    textStyle: TilloraTheme.LabelMedium
                    font.weight: Font.Bold
                    color: card.badgeKind === "expired" ? WarehouseLook.expired
                         : card.badgeKind === "warn" ? WarehouseLook.warn : WarehouseLook.fine
                }
            }
        }
    }
}
