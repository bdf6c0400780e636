pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings

// A role's default permissions: the checklist, "Hủy" and "Lưu quyền".
SideSheet {
    id: sheet
    objectName: "rolePermissionSheet"
    required property RolePermissionDialogState state

    sheetWidth: TilloraTheme.dialogWidth(width, 720)
    onDismissed: sheet.state.cancel()

    SideSheetScaffold {
        title: sheet.state.title
        actions: [
            AppButton {
                objectName: "rolePermissionCancel"
                kind: AppButton.Plain
                text: L10n.t("Hủy")
                onClicked: sheet.dismiss()
            },
            AppButton {
                objectName: "rolePermissionSave"
                text: L10n.t("Lưu quyền")
                busy: sheet.state.saving
                enabled: !sheet.state.saving
                onClicked: sheet.state.confirm()
            }
        ]

        PermissionEditor {
            state: sheet.state.editor
        }
    }
}
