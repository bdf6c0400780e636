pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Dialogs

// One date: the chosen day in the header, one month calendar whose chosen day is a filled circle, and
// "Hủy" and "Xong".
DialogFrame {
    id: dialog
    objectName: "dateDialog"
    required property TilloraDateDialogState state

    preferredWidth: 360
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
            text: L10n.t("Chọn ngày")
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
        }
    }
    AppText {
        objectName: "dateText"
        width: parent.width
        text: dialog.state.dateText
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
            onClicked: dialog.state.confirm()
        }
    }
}
