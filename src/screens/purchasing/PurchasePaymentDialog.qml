pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Purchasing

// "Thanh toán NCC": the amount (numeric, focused), where the money comes from, how it is paid when
// paid directly, a note; "Hủy" and "Ghi thanh toán".
DialogFrame {
    id: dialog
    objectName: "purchasePaymentDialog"
    required property PurchasePaymentDialogState state

    title: L10n.t("Thanh toán NCC")
    preferredWidth: 380
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppTextField {
        id: amount
        objectName: "amountField"
        width: parent.width
        label: L10n.t("Số tiền")
        text: dialog.state.amountText
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onTextChanged: dialog.state.setAmountText(text)
        Component.onCompleted: amount.input.forceActiveFocus()
    }
    AppText {
        text: L10n.t("Nguồn tiền")
        textStyle: TilloraTheme.LabelLarge
        muted: true
    }
    SegmentedTabs {
        objectName: "sourceChoice"
        width: parent.width
        labels: [L10n.t("Chi trực tiếp (kế toán)"), L10n.t("Chi từ két tiền")]
        selectedIndex: dialog.state.source === "drawer" ? 1 : 0
        onIndexTapped: index => dialog.state.setSource(index === 1 ? "drawer" : "direct")
    }
    AppText {
        visible: dialog.state.methodShown
        text: L10n.t("Hình thức")
        textStyle: TilloraTheme.LabelLarge
        muted: true
    }
    SegmentedTabs {
        objectName: "methodChoice"
        visible: dialog.state.methodShown
        width: parent.width
        labels: [L10n.t("Tiền mặt"), L10n.t("Chuyển khoản")]
        selectedIndex: dialog.state.method === "transfer" ? 1 : 0
        onIndexTapped: index => dialog.state.setMethod(index === 1 ? "transfer" : "cash")
    }
    AppTextField {
        objectName: "noteField"
        width: parent.width
        label: L10n.t("Ghi chú")
        text: dialog.state.note
        onTextChanged: dialog.state.setNote(text)
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "confirmButton"
            text: L10n.t("Ghi thanh toán")
            onClicked: dialog.state.confirm()
        }
    ]
}
