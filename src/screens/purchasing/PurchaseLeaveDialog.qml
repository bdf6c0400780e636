pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Purchasing

// Leaving a purchase form with unsaved work: stay, keep it as a draft, or drop it.
DialogFrame {
    id: dialog
    objectName: "purchaseLeaveDialog"
    required property PurchaseLeaveDialogState state

    title: L10n.t("Lưu tạm hay xóa phiếu?")
    preferredWidth: 420
    dismissOnScrim: true
    onDismissed: state.choose("stay")

    AppText {
        width: parent.width
        wrapMode: Text.Wrap
        text: L10n.t("Phiếu nhập đang làm dở. \"Lưu tạm\" để giữ lại làm tiếp sau, hoặc \"Xóa phiếu\" để bỏ hẳn.")
    }
    actions: [
        AppButton {
            objectName: "leaveStay"
            kind: AppButton.Plain
            text: L10n.t("Ở lại")
            onClicked: dialog.state.choose("stay")
        },
        AppButton {
            objectName: "leaveDraft"
            kind: AppButton.Outlined
            text: L10n.t("Lưu tạm")
            onClicked: dialog.state.choose("draft")
        },
        AppButton {
            objectName: "leaveDiscard"
            danger: true
            text: L10n.t("Xóa phiếu")
            onClicked: dialog.state.choose("discard")
        }
    ]
}
