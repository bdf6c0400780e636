pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// A category's icon, name and whether the guests' tablet shows it: "Lưu" ends with them, "Hủy" with
// nothing.
DialogFrame {
    id: dialog
    objectName: "menuCategoryEditDialog"
    required property MenuCategoryEditDialogState state

    title: L10n.t("Sửa danh mục")
    preferredWidth: 360
    onDismissed: state.cancel()

    Column {
        width: parent.width
        spacing: TilloraTheme.spacingM
        Row {
            width: parent.width
            spacing: TilloraTheme.spacingS
            AppTextField {
                objectName: "menuCategoryEditIcon"
                width: 64
                label: L10n.t("Icon")
                input.horizontalAlignment: TextInput.AlignHCenter
                onTextChanged: dialog.state.editIcon(text)
                Component.onCompleted: text = dialog.state.icon
            }
            AppTextField {
                id: nameField
                objectName: "menuCategoryEditName"
                width: parent.width - 64 - parent.spacing
                label: L10n.t("Tên nhóm")
                onTextChanged: dialog.state.editName(text)
                onAccepted: dialog.state.confirm()
                Component.onCompleted: {
                    text = dialog.state.name
                    forceInputFocus()
                }
            }
        }
        MenuMiniSwitch {
            objectName: "menuCategoryEditShown"
            label: L10n.t("Hiện ở Tablet Self-Order")
            value: dialog.state.shownOnTablet
            onToggled: dialog.state.setShownOnTablet(!dialog.state.shownOnTablet)
        }
    }

    actions: [
        AppButton {
            objectName: "menuCategoryEditCancel"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "menuCategoryEditSave"
            text: L10n.t("Lưu")
            onClicked: dialog.state.confirm()
        }
    ]
}
