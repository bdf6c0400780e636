pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.BookMenus

// A catalogue device's name: "Lưu" ends with it (trimmed, empty included), "Hủy" with nothing.
DialogFrame {
    id: dialog
    objectName: "catalogueDeviceNameDialog"
    required property CatalogueDeviceNameDialogState state

    title: L10n.t("Đặt tên thiết bị")
    preferredWidth: 380
    onDismissed: state.cancel()

    Column {
        width: parent.width
        spacing: TilloraTheme.spacingM
        AppText {
            width: parent.width
            text: L10n.t("Tên này hiện thay cho \"Hóa đơn 01\" trên POS khi khách chọn hàng từ máy đó — đặt theo vị trí đặt máy, ví dụ \"Kệ hạt điều\".")
            muted: true
            wrapMode: Text.Wrap
        }
        AppTextField {
            objectName: "catalogueDeviceName"
            width: parent.width
            label: L10n.t("Tên thiết bị")
            onTextChanged: dialog.state.editName(text)
            onAccepted: dialog.state.confirm()
            Component.onCompleted: {
                text = dialog.state.name
                forceInputFocus()
            }
        }
    }

    actions: [
        AppButton {
            objectName: "catalogueDeviceNameCancel"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "catalogueDeviceNameSave"
            text: L10n.t("Lưu")
            onClicked: dialog.state.confirm()
        }
    ]
}
