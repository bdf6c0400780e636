pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.BookMenus

// The flip-book import: the link and the new book's name. "Import" ends with both (trimmed), "Hủy"
// with nothing.
DialogFrame {
    id: dialog
    objectName: "bookImportDialog"
    required property BookImportDialogState state

    title: "Import PubHTML5"
    preferredWidth: 460
    onDismissed: state.cancel()

    Column {
        width: parent.width
        spacing: TilloraTheme.spacingM
        AppTextField {
            id: urlField
            objectName: "bookImportUrl"
            width: parent.width
            label: "Link PubHTML5"
            onTextChanged: dialog.state.editUrl(text)
            Component.onCompleted: {
                text = dialog.state.url
                forceInputFocus()
            }
        }
        AppTextField {
            objectName: "bookImportTitle"
            width: parent.width
            label: L10n.t("Tên quyển")
            onTextChanged: dialog.state.editTitle(text)
            Component.onCompleted: text = dialog.state.title
        }
    }

    actions: [
        AppButton {
            objectName: "bookImportCancel"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "bookImportConfirm"
            text: "Import"
            onClicked: dialog.state.confirm()
        }
    ]
}
