pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Invoices

// The bill viewer: "In lại bill", the return badge, and the receipt's text (selectable, monospace),
// or "Không tải được nội dung bill".
DialogFrame {
    id: dialog
    objectName: "billViewerDialog"
    required property BillViewerDialogState state

    title: state.title
    preferredWidth: 720
    dismissOnScrim: true
    onDismissed: state.cancel()

    Flow {
        width: parent.width
        spacing: TilloraTheme.spacingS
        AppButton {
            objectName: "reprintButton"
            iconName: "print"
            text: L10n.t("In lại bill")
            busy: dialog.state.reprinting
            onClicked: dialog.state.reprint()
        }
        ReturnBadge {
            visible: dialog.state.returnBadge !== ""
            text: dialog.state.returnBadge
        }
    }

    TextEdit {
        objectName: "receiptText"
        visible: dialog.state.text !== ""
        width: parent.width
        leftPadding: 20
        rightPadding: 20
        topPadding: 20
        bottomPadding: 20
        readOnly: true
        selectByMouse: true
        wrapMode: Text.WrapAnywhere
        text: dialog.state.text
        font.family: TilloraTheme.monoFontFamily
        font.pixelSize: TilloraTheme.bodyMedium
        color: TilloraTheme.text
        textFormat: TextEdit.PlainText
    }
    AppText {
        objectName: "receiptEmpty"
        visible: dialog.state.text === ""
        width: parent.width
        padding: 20
        text: dialog.state.emptyText
        muted: true
    }

    actions: [
        AppButton {
            objectName: "closeButton"
            kind: AppButton.Plain
            text: L10n.t("Đóng")
            onClicked: dialog.state.cancel()
        }
    ]
}
