pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// The recent movements of the current warehouse (at most 80), newest as the server orders them: a
// dot and the quantity green for stock in (or 0), red for stock out; the type and the time below.
ListView {
    id: list
    objectName: "warehouseHistory"
    required property WarehouseScreenState state

    clip: true
    // Hidden, it holds no rows: each load would make its rows again for nothing.
    model: list.visible ? list.state.movements : null

    AppText {
        objectName: "historyEmpty"
        anchors.centerIn: parent
        visible: list.count === 0
        text: L10n.t("Chưa có lịch sử kho")
        muted: true
    }

    delegate: Rectangle {
        id: row
        required property string name
        required property string subtitle
        required property string qtyText
        required property bool negative
        readonly property color sign: row.negative ? WarehouseLook.expired : WarehouseLook.fine
        width: list.width
        height: 56
        color: TilloraTheme.surface

        Rectangle {
            id: dot
            anchors.left: parent.left
            anchors.leftMargin: TilloraTheme.spacingL
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: row.sign
        }
        Column {
            anchors.left: dot.right
            anchors.leftMargin: TilloraTheme.spacingM
            anchors.right: qty.left
            anchors.rightMargin: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                width: parent.width
                text: row.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font.weight: Font.Medium
            }
            AppText {
                width: parent.width
                text: row.subtitle
                textStyle: TilloraTheme.BodySmall
                muted: true
                elide: Text.ElideRight
            }
        }
        AppText {
            id: qty
            objectName: "movementQty"
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingL
            anchors.verticalCenter: parent.verticalCenter
            text: row.qtyText
            font.weight: Font.Bold
            color: row.sign
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
    }
}
