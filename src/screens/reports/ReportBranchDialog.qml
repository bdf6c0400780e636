pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Reports

// "Chọn chi nhánh": "Tất cả chi nhánh", a divider, one tick per branch (name, code below), locked
// while every branch is chosen; "Hủy" and "Áp dụng".
DialogFrame {
    id: dialog
    objectName: "reportBranchDialog"
    required property ReportBranchDialogState state

    title: L10n.t("Chọn chi nhánh")
    preferredWidth: 420
    dismissOnScrim: true
    onDismissed: state.cancel()

    ReportBranchTick {
        id: allBranchesTick
        objectName: "allBranchesTick"
        width: parent.width
        text: L10n.t("Tất cả chi nhánh")
        checked: dialog.state.allChecked
        onClicked: dialog.state.setAll(!dialog.state.allChecked)
    }
    Rectangle {
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }
    Repeater {
        model: dialog.state.rows
        ReportBranchTick {
            required property var modelData
            objectName: "branchTick_" + modelData.id
            width: allBranchesTick.width
            text: modelData.name
            detail: modelData.code
            checked: modelData.checked
            enabled: modelData.enabled
            onClicked: dialog.state.setBranch(modelData.id, !modelData.checked)
        }
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "applyButton"
            text: L10n.t("Áp dụng")
            onClicked: dialog.state.confirm()
        }
    ]
}
