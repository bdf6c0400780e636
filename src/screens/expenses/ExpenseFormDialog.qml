pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Expenses

// A new expense or an edit: drawer or direct, the method of a direct payment, the category with a
// button that makes a new one, the amount, the payee, the date and time, a note and the receipt.
DialogFrame {
    id: dialog
    objectName: "expenseFormDialog"
    required property ExpenseFormDialogState state

    title: dialog.state.title
    preferredWidth: 460
    onDismissed: if (!dialog.state.saving) dialog.state.cancel()
    onParentChanged: if (parent) amountField.forceInputFocus()

    component Caption: AppText {
        textStyle: TilloraTheme.LabelLarge
        font.weight: Font.Bold
        muted: true
    }

    Row {
        spacing: TilloraTheme.spacingS
        ExpenseSourceChip {
            objectName: "formSource_drawer"
            text: L10n.t("Tiền két")
            selected: dialog.state.source === "drawer"
            onChosen: dialog.state.chooseSource("drawer")
        }
        ExpenseSourceChip {
            objectName: "formSource_direct"
            text: L10n.t("Chi trực tiếp")
            selected: dialog.state.source === "direct"
            onChosen: dialog.state.chooseSource("direct")
        }
    }

    Caption {
        visible: dialog.state.showMethod
        text: L10n.t("Hình thức")
    }
    ExpenseChoiceBox {
        objectName: "methodBox"
        visible: dialog.state.showMethod
        width: parent.width
        rows: dialog.state.methodOptions
        currentIndex: dialog.state.methodIndex
        onChosen: (row) => dialog.state.chooseMethod(row)
    }

    Caption { text: L10n.t("Danh mục") }
    Item {
        width: parent.width
        height: categoryBox.height
        ExpenseChoiceBox {
            id: categoryBox
            objectName: "categoryBox"
            anchors.left: parent.left
            anchors.right: addCategory.left
            anchors.rightMargin: TilloraTheme.spacingS
            rows: dialog.state.categoryOptions
            currentIndex: dialog.state.categoryIndex
            onChosen: (row) => dialog.state.chooseCategory(row)
        }
        AppIconButton {
            id: addCategory
            objectName: "addCategoryButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconName: "add"
            toolTip: L10n.t("Thêm danh mục")
            onClicked: dialog.state.addCategory()
        }
    }

    AppTextField {
        id: amountField
        objectName: "amountField"
        width: parent.width
        label: L10n.t("Số tiền")
        text: dialog.state.amount
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onTextChanged: dialog.state.amount = text
    }
    AppTextField {
        objectName: "payeeField"
        width: parent.width
        label: L10n.t("Bên nhận / NCC")
        placeholderText: L10n.t("VD: Điện lực, Ahamove, cô Ba...")
        text: dialog.state.payee
        onTextChanged: dialog.state.payee = text
    }
    Caption { text: L10n.t("Ngày giờ chi") }
    AppButton {
        objectName: "dateButton"
        width: parent.width
        kind: AppButton.Outlined
        iconName: "calendar"
        text: dialog.state.dateText
        onClicked: dialog.state.pickDate()
    }
    AppTextField {
        objectName: "noteField"
        width: parent.width
        label: L10n.t("Lý do / Ghi chú")
        text: dialog.state.note
        onTextChanged: dialog.state.note = text
    }
    AppButton {
        objectName: "receiptButton"
        width: parent.width
        kind: AppButton.Outlined
        success: dialog.state.hasReceipt
        busy: dialog.state.readingReceipt
        iconName: dialog.state.hasReceipt ? "check" : "image"
        text: dialog.state.receiptText
        onClicked: dialog.state.pickReceipt()
    }
    AppText {
        objectName: "formMessage"
        width: parent.width
        visible: text !== ""
        text: dialog.state.message
        color: TilloraTheme.error
        wrapMode: Text.WordWrap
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
            enabled: !dialog.state.saving
            busy: dialog.state.saving
            text: dialog.state.saveLabel
            onClicked: dialog.state.confirm()
        }
    ]
}
