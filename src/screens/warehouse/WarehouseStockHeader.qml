pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// The stock table's header: picture, code, name (the rest), then the optional brand, pre-tax price,
// VAT and after-tax price of a retail warehouse, the stock, the optional created date, the expander.
// The rows use the same widths.
Rectangle {
    id: header
    objectName: "stockHeader"
    required property WarehouseScreenState state
    property real nameWidth: 100

    implicitHeight: 40
    color: TilloraTheme.fieldFill

    component Cell: AppText {
        textStyle: TilloraTheme.LabelMedium
        font.weight: Font.Bold
        muted: true
        elide: Text.ElideRight
        maximumLineCount: 1
        anchors.verticalCenter: parent.verticalCenter
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: TilloraTheme.spacingM
        anchors.rightMargin: TilloraTheme.spacingM
        spacing: TilloraTheme.spacingS
        Item { width: 48; height: 1 }
        Cell { width: 106; text: L10n.t("Mã hàng") }
        Cell { width: header.nameWidth; text: L10n.t("Tên hàng") }
        Cell {
            objectName: "brandColumn"
            visible: header.state.showBrand
            width: 128
            text: L10n.t("Thương hiệu")
        }
        Cell {
            objectName: "preTaxColumn"
            visible: header.state.showPreTax
            width: 100
            horizontalAlignment: Text.AlignRight
            text: L10n.t("Giá trước thuế")
        }
        Cell {
            objectName: "vatColumn"
            visible: header.state.showVat
            width: 54
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("VAT")
        }
        Cell {
            objectName: "afterTaxColumn"
            visible: header.state.showAfterTax
            width: 106
            horizontalAlignment: Text.AlignRight
            text: L10n.t("Giá sau thuế")
        }
        Cell { objectName: "stockColumn"; width: 96; horizontalAlignment: Text.AlignRight; text: L10n.t("Tồn kho") }
        Cell {
            objectName: "createdColumn"
            visible: header.state.showCreated
            width: 116
            text: L10n.t("Ngày tạo")
        }
        Item { width: 28; height: 1 }
    }
}
