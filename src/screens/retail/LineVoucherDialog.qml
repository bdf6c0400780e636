pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Retail

// The product promotions of one cart line: "Không áp dụng CTKM", then each promotion with what it
// takes off this line. A tap outside or Escape changes nothing.
DialogFrame {
    id: dialog
    objectName: "lineVoucherDialog"
    required property LineVoucherDialogState state

    title: L10n.t("Khuyến mãi sản phẩm")
    preferredWidth: 460
    dismissOnScrim: true
    onDismissed: state.cancel()

    component OptionRow: Rectangle {
        id: option
        property string name
        property string valueText
        signal picked()
        width: parent ? parent.width : 0
        implicitHeight: Math.max(TilloraTheme.buttonMinHeight, nameText.implicitHeight + 2 * TilloraTheme.spacingS)
        radius: TilloraTheme.buttonRadius
        color: tap.pressed ? TilloraTheme.pressedTint : tap.containsMouse ? TilloraTheme.hoverTint : "transparent"
        AppText {
            id: nameText
            anchors.left: parent.left
            anchors.leftMargin: TilloraTheme.spacingM
            anchors.right: valueLabel.left
            anchors.rightMargin: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            text: option.name
            textStyle: TilloraTheme.BodyLarge
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        AppText {
            id: valueLabel
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            text: option.valueText
            textStyle: TilloraTheme.LabelLarge
            font.weight: Font.Bold
            color: TilloraTheme.success
        }
        MouseArea {
            id: tap
            anchors.fill: parent
            hoverEnabled: true
            onClicked: option.picked()
        }
    }

    OptionRow {
        objectName: "lineVoucherNone"
        width: parent.width
        name: L10n.t("Không áp dụng CTKM")
        onPicked: dialog.state.chooseNone()
    }

    Repeater {
        model: dialog.state.options
        delegate: OptionRow {
            required property int index
            required property var modelData
            objectName: "lineVoucher_" + index
            width: parent ? parent.width : 0
            name: modelData.name
            valueText: modelData.valueText
            onPicked: dialog.state.choose(index)
        }
    }
}
