pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// One SKU of the price book table, in the header's columns; a tap (or the edit button) changes its price.
Item {
    id: row
    required property string skuId
    required property string code
    required property string name
    required property string stockText
    required property bool stockOut
    required property string costText
    required property bool costMuted
    required property string lastInText
    required property bool lastInMuted
    required property string vatText
    required property string saleText
    required property string saleTone
    required property real nameWidth
    signal edit()

    objectName: "priceRow_" + row.skuId
    implicitHeight: Math.max(52, nameText.implicitHeight + 16)

    component Cell: AppText {
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: Text.AlignRight
    }

    TapHandler {
        onTapped: row.edit()
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: TilloraTheme.spacingM
        anchors.rightMargin: TilloraTheme.spacingM
        spacing: TilloraTheme.spacingS
        Cell {
            width: 110
            horizontalAlignment: Text.AlignLeft
            text: row.code
            font.family: TilloraTheme.monoFontFamily
            color: TilloraTheme.primary
        }
        AppText {
            id: nameText
            anchors.verticalCenter: parent.verticalCenter
            width: row.nameWidth
            text: row.name
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Cell { width: 76; text: row.stockText; muted: row.stockOut }
        Cell { width: 96; text: row.costText; muted: row.costMuted }
        Cell { width: 104; text: row.lastInText; muted: row.lastInMuted }
        Cell { width: 56; text: row.vatText; horizontalAlignment: Text.AlignHCenter }
        Cell {
            objectName: "priceSale_" + row.skuId
            width: 104
            text: row.saleText
            muted: row.saleTone === "grey"
            textStyle: row.saleTone === "grey" ? TilloraTheme.BodyMedium : TilloraTheme.LabelLarge
            color: row.saleTone === "accent" ? TilloraTheme.primary : (row.saleTone === "grey" ? TilloraTheme.textMuted : TilloraTheme.text)
        }
        AppIconButton {
            objectName: "priceEdit_" + row.skuId
            width: 44
            fingerReach: true
            anchors.verticalCenter: parent.verticalCenter
            iconName: "edit"
            toolTip: L10n.t("Sửa giá")
            onClicked: row.edit()
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }
}
