pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CashFlow

// A cash-flow record's dialog: the fields it is given, then "Hủy" and "Lưu" (busy while the save runs).
DialogFrame {
    id: dialog
    required property CashRecordDialogState state

    title: dialog.state.title
    preferredWidth: 380
    onDismissed: dialog.state.cancel()

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "saveButton"
            text: L10n.t("Lưu")
            busy: dialog.state.saving
            enabled: !dialog.state.saving
            onClicked: dialog.state.confirm()
        }
    ]
}
