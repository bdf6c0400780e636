pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Dialogs

// A range of dates: the chosen range in the header, one month calendar whose two ends are filled
// circles and whose days between them are tinted, and "Hủy" and "Xong" (once both ends are chosen).
DialogFrame {
    id: dialog
    objectName: "dateRangeDialog"
    required property TilloraDateRangeDialogState state

    preferredWidth: 380
    dismissOnScrim: true
    onDismissed: state.cancel()

    Row {
        spacing: TilloraTheme.spacingS
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "calendar"
            color: TilloraTheme.primary
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Chọn khoảng ngày")
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
        }
    }
    AppText {
        objectName: "rangeText"
        width: parent.width
        text: dialog.state.rangeText.length > 0 ? dialog.state.rangeText : L10n.t("Chọn ngày bắt đầu")
        textStyle: TilloraTheme.TitleSmall
        color: TilloraTheme.primary
    }

    MonthCalendar {
        width: parent.width
        cellHeight: 40
        state: dialog.state
    }

    Row {
        anchors.right: parent.right
        spacing: TilloraTheme.spacingS
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        }
        AppButton {
            objectName: "doneButton"
            text: L10n.t("Xong")
            enabled: dialog.state.complete
            onClicked: dialog.state.confirm()
        }
    }
}
