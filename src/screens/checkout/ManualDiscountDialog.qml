pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.Checkout

// A discount on the bill, as an amount or a percentage.
DialogFrame {
    id: dialog
    objectName: "manualDiscountDialog"
    required property ManualDiscountDialogState state

    title: L10n.t("Giảm giá")
    preferredWidth: 420
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppTextField {
        objectName: "discountField"
        width: parent.width
        text: dialog.state.text
        placeholderText: dialog.state.hint
        onTextChanged: dialog.state.text = text
    }

    actions: [
        AppButton {
            objectName: "discountCancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "discountApplyButton"
            text: L10n.t("Áp dụng")
            onClicked: dialog.state.confirm()
        }
    ]
}
