pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Retail

// The lines of the current sale tab: name, lot, quantity and amount.
Rectangle {
    id: pane
    objectName: "retailCartPane"
    required property RetailScreenState state

    color: TilloraTheme.surface

    AppText {
        id: heading
        x: TilloraTheme.spacingM
        y: TilloraTheme.spacingM
        text: L10n.t("Giỏ hàng")
        textStyle: TilloraTheme.TitleMedium
        font.weight: Font.Bold
    }

    AppText {
        objectName: "retailCartEmpty"
        anchors.centerIn: parent
        visible: lines.count === 0
        text: L10n.t("Chưa có sản phẩm")
        muted: true
    }

    ListView {
        id: lines
        objectName: "retailCartLines"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: heading.bottom
        anchors.bottom: parent.bottom
        anchors.margins: TilloraTheme.spacingM
        clip: true
        spacing: TilloraTheme.spacingXs
        model: pane.state.cartLines
        delegate: Rectangle {
            id: line
            required property int index
            required property string name
            required property int qty
            required property string lotText
            required property string amountText
            objectName: "cartLine_" + index
            width: lines.width
            height: texts.implicitHeight + 2 * TilloraTheme.spacingS
            radius: TilloraTheme.fieldRadius
            color: TilloraTheme.fieldFill
            Column {
                id: texts
                anchors.left: parent.left
                anchors.right: amount.left
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: TilloraTheme.spacingS
                anchors.rightMargin: TilloraTheme.spacingS
                AppText {
                    objectName: "cartLineName_" + line.index
                    width: parent.width
                    text: line.name
                    textStyle: TilloraTheme.LabelLarge
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                AppText {
                    objectName: "cartLineQty_" + line.index
                    width: parent.width
                    text: "× " + line.qty + (line.lotText !== "" ? "  •  " + line.lotText : "")
                    textStyle: TilloraTheme.LabelMedium
                    muted: true
                }
            }
            AppText {
                id: amount
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                text: line.amountText
                textStyle: TilloraTheme.LabelLarge
                color: TilloraTheme.primary
                font.weight: Font.Bold
            }
        }
    }
}
