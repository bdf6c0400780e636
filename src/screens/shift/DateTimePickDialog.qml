pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.Shift

// A date (dd/MM/yyyy) and a time (HH:mm) typed in; gives the local date and time.
DialogFrame {
    id: dialog
    objectName: "dateTimePickDialog"
    required property DateTimePickDialogState state

    title: L10n.t("Chọn ngày giờ")
    preferredWidth: 400
    dismissOnScrim: true
    onDismissed: state.cancel()

    Row {
        width: parent.width
        spacing: TilloraTheme.spacingM
        AppTextField {
            id: dateField
            objectName: "dateField"
            width: (parent.width - parent.spacing) * 0.6
            label: L10n.t("Ngày")
            placeholderText: "dd/MM/yyyy"
            text: dialog.state.dateText
            inputMethodHints: Qt.ImhDate
            input.onTextEdited: dialog.state.dateText = dateField.text
        }
        AppTextField {
            id: timeField
            objectName: "timeField"
            width: (parent.width - parent.spacing) * 0.4
            label: L10n.t("Giờ")
            placeholderText: "HH:mm"
            text: dialog.state.timeText
            inputMethodHints: Qt.ImhTime
            input.onTextEdited: dialog.state.timeText = timeField.text
        }
    }
    AppText {
        objectName: "dateTimeError"
        width: parent.width
        visible: dialog.state.errorText !== ""
        text: dialog.state.errorText
        color: TilloraTheme.error
        wrapMode: Text.Wrap
    }

    actions: [
        AppButton {
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "dateTimeConfirm"
            text: L10n.t("Xác nhận")
            onClicked: dialog.state.confirm()
        }
    ]
}
