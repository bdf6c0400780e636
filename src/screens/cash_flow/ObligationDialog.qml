pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CashFlow

// One monthly obligation: name, amount per month, an optional category and the day of the month.
CashRecordDialog {
    id: dialog
    objectName: "obligationDialog"
    readonly property ObligationDialogState obligation: dialog.state as ObligationDialogState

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
        onTextChanged: dialog.obligation.name = text
        Component.onCompleted: {
            text = dialog.obligation.name
            forceInputFocus()
        }
    }
    AppTextField {
        objectName: "amountField"
        width: parent.width
        label: L10n.t("Số tiền / tháng")
        inputMethodHints: Qt.ImhDigitsOnly
        onTextChanged: dialog.obligation.amount = text
        Component.onCompleted: text = dialog.obligation.amount
    }
    AppTextField {
        objectName: "categoryField"
        width: parent.width
        label: L10n.t("Danh mục (tuỳ chọn)")
        onTextChanged: dialog.obligation.category = text
        Component.onCompleted: text = dialog.obligation.category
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
        currentIndex: dialog.obligation.day - 1
        onChosen: (row) => dialog.obligation.day = row + 1
    }
}
