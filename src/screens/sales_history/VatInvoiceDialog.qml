pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Widgets.Customer
import Tillora.Screens.SalesHistory

// The buyer of a VAT invoice: the tax code with its lookup, the buyer's name (locked once the lookup
// verified it), the address in its parts and the e-mail that receives the invoice.
DialogFrame {
    id: dialog
    objectName: "vatInvoiceDialog"
    required property VatInvoiceDialogState state

    title: L10n.t("Xuất hóa đơn VAT")
    preferredWidth: 520
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppText {
        text: L10n.t("Mã số thuế")
        textStyle: TilloraTheme.LabelLarge
        muted: true
    }
    MstField {
        objectName: "invoiceTaxCode"
        width: parent.width
        controller: dialog.state.taxLookup
        hint: L10n.t("MST (nếu xuất cho công ty)")
    }
    AppText {
        objectName: "invoiceLookupMessage"
        width: parent.width
        visible: text !== ""
        text: dialog.state.message
        textStyle: TilloraTheme.BodySmall
        color: dialog.state.messageIsError ? TilloraTheme.error : TilloraTheme.success
        wrapMode: Text.Wrap
    }
    AppText {
        text: L10n.t("Tên người mua / công ty")
        textStyle: TilloraTheme.LabelLarge
        muted: true
    }
    TaxLockedField {
        objectName: "invoiceName"
        width: parent.width
        holder: dialog.state.name
        placeholderText: L10n.t("Tên cá nhân hoặc công ty")
        locked: dialog.state.taxLookup.verified
    }
    AppText {
        text: L10n.t("Địa chỉ")
        textStyle: TilloraTheme.LabelLarge
        muted: true
    }
    AddressFields {
        objectName: "invoiceAddress"
        width: parent.width
        fields: dialog.state.addressFields
    }
    AppText {
        text: L10n.t("Email nhận hóa đơn")
        textStyle: TilloraTheme.LabelLarge
        muted: true
    }
    HolderField {
        objectName: "invoiceEmail"
        width: parent.width
        holder: dialog.state.email
        placeholderText: "ketoan@congty.vn"
        dense: true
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
