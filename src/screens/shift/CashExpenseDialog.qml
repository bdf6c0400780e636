pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.Shift

// "Chi từ két": a payout from the cash drawer with its payee, reason, optional goods or services,
// an optional receipt image or PDF and a note.
DialogFrame {
    id: dialog
    objectName: "cashExpenseDialog"
    required property CashExpenseDialogState state

    title: L10n.t("Chi từ két")
    preferredWidth: 480

    AppTextField {
        id: amountField
        objectName: "expenseAmount"
        width: parent.width
        label: L10n.t("Số tiền *")
        placeholderText: "VD: 50000"
        text: dialog.state.amount
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        input.onTextEdited: dialog.state.amount = amountField.text
    }

    Column {
        width: parent.width
        spacing: TilloraTheme.spacingXs
        AppText {
            text: L10n.t("Ngày giờ chi")
            textStyle: TilloraTheme.LabelLarge
            muted: true
        }
        AppButton {
            objectName: "expenseTime"
            kind: AppButton.Outlined
            iconName: "calendar"
            text: dialog.state.occurredText
            onClicked: dialog.state.pickOccurredAt()
        }
    }

    AppTextField {
        id: payeeField
        objectName: "expensePayee"
        width: parent.width
        label: L10n.t("Bên nhận tiền / NCC *")
        placeholderText: L10n.t("Tên người / nhà cung cấp nhận tiền")
        text: dialog.state.payee
        input.onTextEdited: dialog.state.payee = payeeField.text
    }
    AppTextField {
        id: reasonField
        objectName: "expenseReason"
        width: parent.width
        label: L10n.t("Lý do *")
        placeholderText: L10n.t("Lý do chi tiền")
        text: dialog.state.reason
        input.onTextEdited: dialog.state.reason = reasonField.text
    }
    AppTextField {
        id: productField
        objectName: "expenseProduct"
        width: parent.width
        label: L10n.t("Hàng hóa / dịch vụ")
        placeholderText: L10n.t("(không bắt buộc)")
        text: dialog.state.product
        input.onTextEdited: dialog.state.product = productField.text
    }

    Column {
        width: parent.width
        spacing: TilloraTheme.spacingXs
        AppText {
            text: L10n.t("Ảnh hóa đơn")
            textStyle: TilloraTheme.LabelLarge
            muted: true
        }
        AppButton {
            objectName: "attachReceipt"
            visible: dialog.state.attachment === ""
            kind: AppButton.Outlined
            iconName: "attach"
            text: L10n.t("Chọn ảnh / PDF hóa đơn")
            onClicked: dialog.state.attachReceipt()
        }
        AppCard {
            objectName: "attachmentRow"
            visible: dialog.state.attachment !== ""
            width: parent.width
            height: 44 + 2 * padding
            padding: TilloraTheme.spacingS
            Row {
                anchors.fill: parent
                spacing: TilloraTheme.spacingM
                Item {
                    width: 44
                    height: 44
                    Image {
                        id: thumbnail
                        objectName: "attachmentThumbnail"
                        anchors.fill: parent
                        visible: dialog.state.attachmentIsImage && status !== Image.Error
                        source: dialog.state.attachmentIsImage ? dialog.state.attachment : ""
                        sourceSize.width: 88
                        sourceSize.height: 88
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                    AppIcon {
                        anchors.centerIn: parent
                        visible: !dialog.state.attachmentIsImage || thumbnail.status === Image.Error
                        name: dialog.state.attachmentIsImage ? "image-off" : "document"
                        size: 32
                        color: dialog.state.attachmentIsImage ? TilloraTheme.textMuted : TilloraTheme.error
                    }
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 44 - removeButton.width - 2 * parent.spacing
                    text: L10n.t("Đã đính kèm tài liệu")
                    elide: Text.ElideRight
                }
                AppIconButton {
                    id: removeButton
                    objectName: "removeAttachment"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "close"
                    toolTip: L10n.t("Bỏ ảnh")
                    onClicked: dialog.state.removeAttachment()
                }
            }
        }
    }

    NoteArea {
        objectName: "expenseNote"
        width: parent.width
        label: L10n.t("Ghi chú")
        placeholderText: L10n.t("(không bắt buộc)")
        text: dialog.state.note
        onEdited: (text) => dialog.state.note = text
    }

    actions: [
        AppButton {
            objectName: "expenseCancel"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            enabled: !dialog.state.saving
            onClicked: dialog.state.decline()
        },
        AppButton {
            objectName: "expenseConfirm"
            text: L10n.t("Xác nhận chi tiền")
            danger: true
            busy: dialog.state.saving
            onClicked: dialog.state.confirm()
        }
    ]
}
