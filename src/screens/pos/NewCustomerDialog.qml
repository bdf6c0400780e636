pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Pos

// A new customer: name, phone, tax code ("MST", as it is in every language) and company.
DialogFrame {
    id: dialog
    objectName: "newCustomerDialog"
    required property PosNewCustomerDialogState state

    title: L10n.t("Khách mới")
    preferredWidth: 420
    dismissOnScrim: true
    onDismissed: state.cancel()
    onParentChanged: if (parent) nameField.forceInputFocus()

    AppTextField {
        id: nameField
        objectName: "nameField"
        width: parent.width
        label: L10n.t("Tên khách")
        text: dialog.state.name
        onTextChanged: dialog.state.name = text
    }
    AppTextField {
        objectName: "phoneField"
        width: parent.width
        label: L10n.t("SĐT")
        inputMethodHints: Qt.ImhDialableCharactersOnly
        text: dialog.state.phone
        onTextChanged: dialog.state.phone = text
    }
    AppTextField {
        objectName: "taxCodeField"
        width: parent.width
        label: "MST"
        text: dialog.state.taxCode
        onTextChanged: dialog.state.taxCode = text
    }
    AppTextField {
        objectName: "companyField"
        width: parent.width
        label: L10n.t("Tên công ty")
        text: dialog.state.company
        onTextChanged: dialog.state.company = text
    }
    InlineMessage {
        objectName: "saveError"
        visible: dialog.state.errorText !== ""
        width: parent.width
        height: implicitHeight
        text: dialog.state.errorText
        error: true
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
            onClicked: dialog.state.confirm()
        }
    ]
}
