pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// "Thêm vai trò mới": the label, the key (the label when left empty) and a note.
DialogFrame {
    id: dialog
    objectName: "createRoleDialog"
    required property CreateRoleDialogState state

    title: L10n.t("Thêm vai trò mới")
    preferredWidth: 440
    dismissOnScrim: true
    onDismissed: dialog.state.cancel()

    AppTextField {
        objectName: "createRoleLabel"
        width: parent.width
        label: L10n.t("Tên vai trò (hiển thị)")
        onTextChanged: dialog.state.label = text
        Component.onCompleted: forceInputFocus()
    }
    AppTextField {
        objectName: "createRoleKey"
        width: parent.width
        label: L10n.t("Mã vai trò (a-z, 0-9, _)")
        placeholderText: L10n.t("vd: sale_online")
        onTextChanged: dialog.state.key = text
    }
    AppTextField {
        objectName: "createRoleNote"
        width: parent.width
        label: L10n.t("Ghi chú (tùy chọn)")
        onTextChanged: dialog.state.note = text
    }

    actions: [
        AppButton {
            objectName: "createRoleCancel"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "createRoleConfirm"
            text: L10n.t("Tạo")
            onClicked: dialog.state.confirm()
        }
    ]
}
