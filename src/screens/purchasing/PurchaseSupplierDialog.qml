pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse
import Tillora.Screens.Purchasing

// "Thêm nhà cung cấp": name (focused), phone and company; "Hủy" and "Tạo NCC".
DialogFrame {
    id: dialog
    objectName: "purchaseSupplierDialog"
    required property PurchaseSupplierDialogState state

    title: L10n.t("Thêm nhà cung cấp")
    preferredWidth: 400
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppTextField {
        id: nameField
        objectName: "supplierName"
        width: parent.width
        label: L10n.t("Tên NCC *")
        text: dialog.state.name.text
        onTextChanged: dialog.state.name.text = text
        Component.onCompleted: nameField.input.forceActiveFocus()
    }
    AppTextField {
        objectName: "supplierPhone"
        width: parent.width
        label: L10n.t("Điện thoại")
        inputMethodHints: Qt.ImhDialableCharactersOnly
        text: dialog.state.phone.text
        onTextChanged: dialog.state.phone.text = text
    }
    AppTextField {
        objectName: "supplierCompany"
        width: parent.width
        label: L10n.t("Công ty")
        text: dialog.state.company.text
        onTextChanged: dialog.state.company.text = text
    }

    actions: [
        AppButton {
            objectName: "supplierCancel"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "supplierCreate"
            text: L10n.t("Tạo NCC")
            onClicked: dialog.state.confirm()
        }
    ]
}
