pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Pos

// Refund and clear a table whose bill already took money: the server's message, what happens, and
// the reason (focused at once).
DialogFrame {
    id: dialog
    objectName: "refundResetDialog"
    required property RefundResetDialogState state

    title: state.title
    preferredWidth: 480
    dismissOnScrim: true
    onDismissed: state.cancel()
    onParentChanged: if (parent) reasonField.forceInputFocus()

    AppText {
        objectName: "serverMessage"
        width: parent.width
        text: dialog.state.serverMessage
        color: TilloraTheme.error
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }
    AppText {
        width: parent.width
        text: L10n.t("Hệ thống sẽ ghi một khoản thu ÂM đối ứng đúng số tiền đã nhận, huỷ bill và trả bàn về trống. Khoản tiền cũ KHÔNG bị xoá — cả hai chiều đều còn trong sổ để đối soát.")
        wrapMode: Text.Wrap
    }
    AppTextField {
        id: reasonField
        objectName: "reasonField"
        width: parent.width
        label: L10n.t("Lý do hoàn tiền")
        placeholderText: L10n.t("VD: khách bỏ về, bill lỗi không còn món")
        text: dialog.state.reason
        onTextChanged: dialog.state.reason = text
        Component.onCompleted: forceInputFocus()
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
            danger: true
            text: L10n.t("Hoàn tiền và dọn bàn")
            onClicked: dialog.state.confirm()
        }
    ]
}
