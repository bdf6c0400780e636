pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.SalesHistory

// The buyer of a VAT invoice: tax code, name, address and the e-mail that receives the invoice.
DialogFrame {
    id: dialog
    objectName: "vatInvoiceDialog"
    required property VatInvoiceDialogState state

    title: L10n.t("Xuất hóa đơn VAT")
    preferredWidth: 520
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppTextField {
        id: taxCode
        objectName: "invoiceTaxCode"
        width: parent.width
        label: L10n.t("Mã số thuế")
        placeholderText: L10n.t("MST (nếu xuất cho công ty)")
        text: dialog.state.taxCode
        input.onTextEdited: dialog.state.taxCode = taxCode.text
    }
    AppTextField {
        id: buyer
        objectName: "invoiceName"
        width: parent.width
        label: L10n.t("Tên người mua / công ty")
        placeholderText: L10n.t("Tên cá nhân hoặc công ty")
        text: dialog.state.name
        input.onTextEdited: dialog.state.name = buyer.text
    }
    AppText {
        text: L10n.t("Địa chỉ")
        textStyle: TilloraTheme.LabelLarge
        muted: true
    }
    AppTextField {
        id: address
        objectName: "invoiceAddress"
        width: parent.width
        placeholderText: L10n.t("Địa chỉ trên hóa đơn")
        text: dialog.state.address
        input.onTextEdited: dialog.state.address = address.text
    }
    AppTextField {
        id: email
        objectName: "invoiceEmail"
        width: parent.width
        label: L10n.t("Email nhận hóa đơn")
        placeholderText: "ketoan@congty.vn"
        text: dialog.state.email
        input.onTextEdited: dialog.state.email = email.text
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "issueInvoiceButton"
            text: L10n.t("Xuất hóa đơn VAT")
            onClicked: dialog.state.confirm()
        }
    ]
}
