pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SettingsTables

// "Tạo khu vực mới": the zone's name; "Tạo" or Enter ends with it, "Hủy" with nothing.
DialogFrame {
    id: dialog
    objectName: "zoneNameDialog"
    required property ZoneNameDialogState state

    title: L10n.t("Tạo khu vực mới")
    preferredWidth: 380
    onDismissed: state.cancel()

    AppTextField {
        id: field
        objectName: "zoneNameField"
        width: parent.width
        placeholderText: L10n.t("Tên khu vực (VD: Tầng trệt)")
        onTextChanged: dialog.state.editName(text)
        onAccepted: dialog.state.confirm()
        Component.onCompleted: forceInputFocus()
    }

    actions: [
        AppButton {
            objectName: "zoneNameCancel"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "zoneNameCreate"
            text: L10n.t("Tạo")
            onClicked: dialog.state.confirm()
        }
    ]
}
