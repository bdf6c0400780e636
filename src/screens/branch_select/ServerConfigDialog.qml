pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.BranchSelect

// The server address: the field (filled with the address in use), the note on offline mode, "Hủy"
// and "Lưu & Kết nối". Enter in the field saves too.
DialogFrame {
    id: dialog
    objectName: "serverConfigDialog"
    required property ServerConfigDialogState state

    title: L10n.t("Cấu hình Máy chủ (Server)")
    preferredWidth: 520
    onDismissed: state.cancel()

    AppText {
        width: parent.width
        text: L10n.t("Nhập địa chỉ Store Edge trong mạng LAN hoặc máy chủ VPS:")
        wrapMode: Text.Wrap
    }
    AppTextField {
        id: field
        objectName: "serverAddressField"
        width: parent.width
        label: L10n.t("Địa chỉ Server")
        placeholderText: dialog.state.exampleAddress
        text: dialog.state.address
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
        onTextChanged: dialog.state.address = text
        onAccepted: dialog.state.confirm()
        Component.onCompleted: forceInputFocus()
    }
    AppText {
        width: parent.width
        text: L10n.t("Khi bật chế độ offline tại cửa hàng, tất cả thiết bị phải trỏ tới cùng Store Edge; không tự chuyển qua VPS để tránh hai nơi cùng nhận đơn.")
        textStyle: TilloraTheme.BodySmall
        font.italic: true
        muted: true
        wrapMode: Text.Wrap
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "saveButton"
            text: L10n.t("Lưu & Kết nối")
            busy: dialog.state.saving
            onClicked: dialog.state.confirm()
        }
    ]
}
