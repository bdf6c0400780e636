pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// The stock documents of the current warehouse: "#" and the code (else the id) in the accent
// colour, the type and the time, and the total when there is one. Cards do not react to taps.
ListView {
    id: list
    objectName: "warehouseDocs"
    required property WarehouseScreenState state

    clip: true
    // Hidden, it holds no rows: each load would make its rows again for nothing.
    model: list.visible ? list.state.documents : null
    spacing: TilloraTheme.spacingS
    topMargin: TilloraTheme.spacingM
    bottomMargin: TilloraTheme.spacingM
    leftMargin: TilloraTheme.spacingL
    rightMargin: TilloraTheme.spacingL

    AppText {
        objectName: "docsEmpty"
        anchors.centerIn: parent
        visible: list.count === 0
        text: L10n.t("Chưa có phiếu kho nào")
        muted: true
    }

    delegate: Rectangle {
        id: card
        required property string codeText
        required property string subtitle
        required property string totalText
        width: list.width - list.leftMargin - list.rightMargin
        height: 60
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.surface
        border.width: 1
        border.color: TilloraTheme.cardBorder

        AppIcon {
            id: icon
            anchors.left: parent.left
            anchors.leftMargin: TilloraTheme.spacingL
            anchors.verticalCenter: parent.verticalCenter
            name: "document"
            size: 22
            color: TilloraTheme.textMuted
        }
        Column {
            anchors.left: icon.right
            anchors.leftMargin: TilloraTheme.spacingM
            anchors.right: total.left
            anchors.rightMargin: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                width: parent.width
                text: card.codeText
                font.family: TilloraTheme.monoFontFamily
                font.weight: Font.Bold
                color: WarehouseLook.accent
                elide: Text.ElideRight
            }
            AppText {
                width: parent.width
                text: card.subtitle
                textStyle: TilloraTheme.BodySmall
                muted: true
                elide: Text.ElideRight
            }
        }
        AppText {
            id: total
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingL
            anchors.verticalCenter: parent.verticalCenter
            text: card.totalText
            font.weight: Font.Bold
        }
    }
}
