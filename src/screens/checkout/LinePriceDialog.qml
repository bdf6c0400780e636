pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.Checkout

// A new unit price for one cart line.
DialogFrame {
    id: dialog
    objectName: "linePriceDialog"
    required property LinePriceDialogState state

    title: L10n.t("Chỉnh giá bán")
    preferredWidth: 420
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppText {
        objectName: "priceSkuName"
        width: parent.width
        text: dialog.state.skuName
        textStyle: TilloraTheme.TitleMedium
        font.weight: Font.Bold
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    AppText {
        objectName: "priceListPrice"
        width: parent.width
        text: dialog.state.listPriceText
        textStyle: TilloraTheme.BodyMedium
        muted: true
    }

    AppTextField {
        id: field
        objectName: "priceField"
        width: parent.width
        label: L10n.t("Giá bán mới")
        text: dialog.state.text
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        input.rightPadding: TilloraTheme.fieldPaddingH + suffix.width + TilloraTheme.spacingS
        onTextChanged: if (text !== dialog.state.text) dialog.state.text = text
        onAccepted: dialog.state.confirm()
        Component.onCompleted: forceInputFocus()

        AppText {
            id: suffix
            parent: field.input
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.fieldPaddingH
            anchors.verticalCenter: parent.verticalCenter
            text: "đ"
            textStyle: TilloraTheme.BodyLarge
            muted: true
        }
    }

    actions: [
        AppButton {
            objectName: "priceRevertButton"
            visible: dialog.state.revertible
            kind: AppButton.Plain
            danger: true
            text: L10n.t("Về giá gốc")
            onClicked: dialog.state.revert()
        },
        AppButton {
            objectName: "priceCancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "priceApplyButton"
            text: L10n.t("Áp dụng")
            onClicked: dialog.state.confirm()
        }
    ]
}
