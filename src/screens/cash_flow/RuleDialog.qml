pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CashFlow

// One classification rule: the keyword, the category it gives, the direction and the cost centre.
DialogFrame {
    id: dialog
    objectName: "ruleDialog"
    required property RuleDialogState state

    title: dialog.state.title
    preferredWidth: 380
    onDismissed: dialog.state.cancel()

    AppTextField {
        objectName: "patternField"
        width: parent.width
        label: L10n.t("Từ khoá trong nội dung")
        // Examples of keywords, shown as they are.
        placeholderText: "ahamove, evn, luong..."
        onTextChanged: dialog.state.pattern = text
        Component.onCompleted: {
            text = dialog.state.pattern
            forceInputFocus()
        }
    }
    AppTextField {
        objectName: "categoryField"
        width: parent.width
        label: L10n.t("Gán danh mục")
        onTextChanged: dialog.state.category = text
        Component.onCompleted: text = dialog.state.category
    }
    AppText {
        text: L10n.t("Áp dụng cho")
        textStyle: TilloraTheme.LabelLarge
        muted: true
    }
    CashChoiceBox {
        objectName: "directionBox"
        width: parent.width
        rows: dialog.state.directionChoices
        currentIndex: dialog.state.directionIndex
        // A stored direction none of the choices holds is shown as it is.
        displayText: currentIndex < 0 ? dialog.state.direction : currentText
        onChosen: (row) => dialog.state.chooseDirection(row)
    }
    AppTextField {
        objectName: "costCenterField"
        width: parent.width
        label: L10n.t("Cost center (tuỳ chọn)")
        placeholderText: "retail, fnb, online..."
        onTextChanged: dialog.state.costCenter = text
        Component.onCompleted: text = dialog.state.costCenter
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "saveButton"
            text: L10n.t("Lưu")
            busy: dialog.state.saving
            enabled: !dialog.state.saving
            onClicked: dialog.state.confirm()
        }
    ]
}
