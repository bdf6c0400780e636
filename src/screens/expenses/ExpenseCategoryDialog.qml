pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Expenses

// "Danh mục mới": the name, "Hủy" and "Tạo".
DialogFrame {
    id: dialog
    objectName: "expenseCategoryDialog"
    required property ExpenseCategoryDialogState state

    title: L10n.t("Danh mục mới")
    preferredWidth: 400
    dismissOnScrim: true
    onDismissed: dialog.state.cancel()
    onParentChanged: if (parent) field.forceInputFocus()

    AppTextField {
        id: field
        objectName: "categoryNameField"
        width: parent.width
        label: L10n.t("Tên danh mục")
        text: dialog.state.name
        onTextChanged: dialog.state.name = text
        onAccepted: dialog.state.confirm()
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "createCategoryButton"
            text: L10n.t("Tạo")
            onClicked: dialog.state.confirm()
        }
    ]
}
