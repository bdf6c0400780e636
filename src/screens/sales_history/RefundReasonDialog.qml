pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.SalesHistory

// The reason of a refund or return, then the red button with the amount refunded.
DialogFrame {
    id: dialog
    objectName: "refundReasonDialog"
    required property RefundReasonDialogState state

    title: L10n.t("Trả hàng")
    preferredWidth: 440
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppTextField {
        id: reason
        objectName: "refundReasonField"
        width: parent.width
        label: L10n.t("Lý do xóa bill / hoàn trả")
        placeholderText: L10n.t("VD: Khách trả hàng / hủy bill sai")
        text: dialog.state.reason
        input.onTextEdited: dialog.state.reason = reason.text
        onAccepted: dialog.state.confirm()
        Component.onCompleted: reason.forceInputFocus()
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "confirmRefundButton"
            danger: true
            text: dialog.state.confirmLabel
            onClicked: dialog.state.confirm()
        }
    ]
}
