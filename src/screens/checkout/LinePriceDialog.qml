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

    AppTextField {
        objectName: "priceField"
        width: parent.width
        label: L10n.t("Giá bán mới")
        text: dialog.state.text
        onTextChanged: dialog.state.text = text
    }

    actions: [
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
