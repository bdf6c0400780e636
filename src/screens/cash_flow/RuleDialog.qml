pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CashFlow

// One classification rule: the keyword, the category it gives, the direction and the cost centre.
CashRecordDialog {
    id: dialog
    objectName: "ruleDialog"
    readonly property RuleDialogState rule: dialog.state as RuleDialogState

    AppTextField {
        objectName: "patternField"
        width: parent.width
        label: L10n.t("Từ khoá trong nội dung")
        // Examples of keywords, shown as they are.
        placeholderText: "ahamove, evn, luong..."
        onTextChanged: dialog.rule.pattern = text
        Component.onCompleted: {
            text = dialog.rule.pattern
            forceInputFocus()
        }
    }
    AppTextField {
        objectName: "categoryField"
        width: parent.width
        label: L10n.t("Gán danh mục")
        onTextChanged: dialog.rule.category = text
        Component.onCompleted: text = dialog.rule.category
    }
    AppText {
        text: L10n.t("Áp dụng cho")
        textStyle: TilloraTheme.LabelLarge
        muted: true
    }
    CashChoiceBox {
        objectName: "directionBox"
        width: parent.width
        rows: dialog.rule.directionChoices
        currentIndex: dialog.rule.directionIndex
        // A stored direction none of the choices holds is shown as it is.
        displayText: currentIndex < 0 ? dialog.rule.direction : currentText
        onChosen: (row) => dialog.rule.chooseDirection(row)
    }
    AppTextField {
        objectName: "costCenterField"
        width: parent.width
        label: L10n.t("Cost center (tuỳ chọn)")
        placeholderText: "retail, fnb, online..."
        onTextChanged: dialog.rule.costCenter = text
        Component.onCompleted: text = dialog.rule.costCenter
    }
}
