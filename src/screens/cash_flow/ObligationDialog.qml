pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CashFlow

// One monthly obligation: name, amount per month, an optional category and the day of the month.
DialogFrame {
    id: dialog
    objectName: "obligationDialog"
    required property ObligationDialogState state

    title: dialog.state.title
    preferredWidth: 380
    onDismissed: dialog.state.cancel()

    readonly property var days: {
        const out = []
        for (let d = 1; d <= 31; ++d)
            out.push({ key: d, label: String(d) })
        return out
    }

    AppTextField {
        id: nameField
        objectName: "nameField"
        width: parent.width
        label: L10n.t("Tên (lương, thuê mặt bằng…)")
        onTextChanged: dialog.state.name = text
        Component.onCompleted: {
            text = dialog.state.name
            forceInputFocus()
        }
    }
    AppTextField {
        objectName: "amountField"
        width: parent.width
        label: L10n.t("Số tiền / tháng")
        inputMethodHints: Qt.ImhDigitsOnly
        onTextChanged: dialog.state.amount = text
        Component.onCompleted: text = dialog.state.amount
    }
    AppTextField {
        objectName: "categoryField"
        width: parent.width
        label: L10n.t("Danh mục (tuỳ chọn)")
        onTextChanged: dialog.state.category = text
        Component.onCompleted: text = dialog.state.category
    }
    AppText {
        text: L10n.t("Ngày trong tháng")
        textStyle: TilloraTheme.LabelLarge
        muted: true
    }
    CashChoiceBox {
        objectName: "dayBox"
        width: parent.width
        rows: dialog.days
        currentIndex: dialog.state.day - 1
        onChosen: (row) => dialog.state.day = row + 1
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
