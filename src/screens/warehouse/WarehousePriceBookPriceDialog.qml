pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// One SKU's price in the current book: the costs for reference, then the book's own price (a named
// book; empty sells at the general price) or the unit price, VAT and VAT mode (the general book).
// A price or VAT that cannot be read is said under the fields and the dialog stays.
DialogFrame {
    id: dialog
    objectName: "priceBookPriceDialog"
    required property WarehousePriceBookPriceDialogState state

    title: state.title
    preferredWidth: 340
    onDismissed: state.cancel()

    component InfoLine: Item {
        id: info
        property string label
        property string value
        width: parent ? parent.width : 0
        implicitHeight: valueText.implicitHeight + 4
        AppText { text: info.label; muted: true }
        AppText { id: valueText; anchors.right: parent.right; text: info.value }
    }

    InfoLine { label: L10n.t("Giá vốn"); value: dialog.state.costText }
    InfoLine { label: L10n.t("Giá nhập cuối"); value: dialog.state.lastInText }
    InfoLine { visible: dialog.state.named; label: L10n.t("Giá chung"); value: dialog.state.generalText }

    AppText {
        width: parent.width
        text: dialog.state.priceLabel
        textStyle: TilloraTheme.LabelMedium
        wrapMode: Text.Wrap
    }
    AppTextField {
        id: price
        objectName: "priceField"
        width: parent.width
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onTextChanged: dialog.state.editPrice(text)
        onAccepted: dialog.state.confirm()
        Component.onCompleted: {
            text = dialog.state.priceText
            forceInputFocus()
        }
    }
    AppText {
        visible: dialog.state.named
        text: L10n.t("Để trống = dùng giá chung")
        muted: true
        textStyle: TilloraTheme.BodySmall
    }
    AppText {
        visible: !dialog.state.named
        text: L10n.t("VAT (%)")
        textStyle: TilloraTheme.LabelMedium
    }
    AppTextField {
        objectName: "vatField"
        visible: !dialog.state.named
        width: parent.width
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        placeholderText: "KCT"
        Component.onCompleted: text = dialog.state.vatText
        onTextChanged: dialog.state.editVat(text)
        onAccepted: dialog.state.confirm()
    }
    AppText {
        visible: !dialog.state.named
        width: parent.width
        text: L10n.t("Để trống nếu hàng không chịu thuế (KCT)")
        muted: true
        textStyle: TilloraTheme.BodySmall
        wrapMode: Text.Wrap
    }
    Item {
        objectName: "includesVat"
        visible: !dialog.state.named
        width: parent.width
        implicitHeight: Math.max(TilloraTheme.touchTarget, includesText.implicitHeight)
        Rectangle {
            id: includesBox
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            radius: 4
            color: dialog.state.includesVat ? TilloraTheme.primary : TilloraTheme.surface
            border.width: 1
            border.color: dialog.state.includesVat ? TilloraTheme.primary : TilloraTheme.fieldBorder
            AppIcon {
                anchors.centerIn: parent
                visible: dialog.state.includesVat
                name: "check"
                size: 14
                color: TilloraTheme.onPrimary
            }
        }
        AppText {
            id: includesText
            anchors.left: includesBox.right
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Đơn giá đã gồm VAT")
        }
        TapHandler {
            onTapped: dialog.state.setIncludesVat(!dialog.state.includesVat)
        }
    }
    AppText {
        objectName: "priceError"
        visible: text !== ""
        width: parent.width
        text: dialog.state.errorText
        color: TilloraTheme.error
        wrapMode: Text.Wrap
    }

    actions: [
        AppButton {
            objectName: "priceCancel"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "priceSave"
            text: L10n.t("Lưu giá")
            onClicked: dialog.state.confirm()
        }
    ]
}
