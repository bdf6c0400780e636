pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.SettingsTables

// The table sheet: the preview of the table as the selling floor shows it, then zone, code and seats;
// "Hủy" and "Tạo"/"Lưu" below, a refusal in red above them.
SideSheet {
    id: sheet
    objectName: "tableFormSheet"
    required property TableFormDialogState state

    onDismissed: sheet.state.cancel()

    SideSheetScaffold {
        title: sheet.state.title
        actions: [
            AppButton {
                objectName: "tableFormCancel"
                kind: AppButton.Plain
                text: L10n.t("Hủy")
                onClicked: sheet.dismiss()
            },
            AppButton {
                objectName: "tableFormSave"
                text: sheet.state.primaryText
                busy: sheet.state.saving
                enabled: !sheet.state.saving
                onClicked: sheet.state.confirm()
            }
        ]

        AppText {
            text: L10n.t("XEM TRƯỚC TRÊN SƠ ĐỒ BÀN")
            textStyle: TilloraTheme.LabelSmall
            font.weight: Font.Bold
            font.letterSpacing: 0.3
            muted: true
        }
        Item {
            height: preview.height + 12
            TablePreviewCard {
                id: preview
                anchors.horizontalCenter: parent.horizontalCenter
                codeText: sheet.state.previewCode
                seatsText: sheet.state.previewSeats
                zoneText: sheet.state.previewZone
            }
        }
        AppTextField {
            objectName: "tableFormZone"
            label: L10n.t("Khu vực")
            placeholderText: L10n.t("VD: Tầng 1, Sân vườn")
            text: sheet.state.zone
            onTextChanged: sheet.state.setZone(text)
        }
        AppTextField {
            objectName: "tableFormCode"
            label: L10n.t("Số bàn / Mã bàn")
            text: sheet.state.code
            onTextChanged: sheet.state.setCode(text)
        }
        AppTextField {
            objectName: "tableFormSeats"
            label: L10n.t("Số chỗ ngồi")
            inputMethodHints: Qt.ImhDigitsOnly
            text: sheet.state.seats
            onTextChanged: sheet.state.setSeats(text)
            onAccepted: sheet.state.confirm()
        }
        InlineMessage {
            objectName: "tableFormError"
            height: implicitHeight
            visible: sheet.state.errorText !== ""
            text: sheet.state.errorText
            error: true
        }
    }
}
