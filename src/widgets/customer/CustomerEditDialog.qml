pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Customer

// A new customer: name, phone, email, the tax code with its lookup (the company and, when the lookup
// gave one, the address are then the authority's and read-only), the address in its parts, a perk
// and the automatic e-invoice switch.
DialogFrame {
    id: dialog
    objectName: "customerEditDialog"
    required property CustomerEditDialogState state

    title: L10n.t("Thêm khách hàng")
    preferredWidth: 520
    onDismissed: if (!dialog.state.saving) dialog.state.cancel()

    HolderField {
        objectName: "nameField"
        width: parent.width
        holder: dialog.state.name
        label: L10n.t("Tên khách")
        Component.onCompleted: forceInputFocus()
    }
    HolderField {
        objectName: "phoneField"
        width: parent.width
        holder: dialog.state.phone
        label: L10n.t("Số điện thoại")
    }
    HolderField {
        objectName: "emailField"
        width: parent.width
        holder: dialog.state.email
        label: "Email"
        inputMethodHints: Qt.ImhEmailCharactersOnly
    }
    MstField {
        objectName: "mstField"
        width: parent.width
        controller: dialog.state.taxLookup
        label: "Mã số thuế"
        dense: false
        onMessage: (text, isError) => dialog.state.showMessage(text, isError)
    }
    TaxLockedField {
        objectName: "companyField"
        width: parent.width
        holder: dialog.state.company
        label: L10n.t("Tên công ty")
        isDense: false
        locked: dialog.state.taxLookup.verified
    }
    AddressFields {
        objectName: "addressFields"
        width: parent.width
        fields: dialog.state.addressFields
    }
    Row {
        width: parent.width
        spacing: TilloraTheme.spacingS

        Column {
            width: (parent.width - TilloraTheme.spacingS) / 2
            spacing: TilloraTheme.spacingXs
            AppText {
                text: L10n.t("Ưu đãi")
                textStyle: TilloraTheme.LabelLarge
                muted: true
            }
            PerkTypeBox {
                objectName: "perkTypeBox"
                width: parent.width
                rows: [
                    { key: "none", label: L10n.t("Không") },
                    { key: "pct", label: "Theo %" },
                    { key: "amount", label: L10n.t("Số tiền") }
                ]
                current: dialog.state.perkType
                onChosen: (key) => dialog.state.perkType = key
            }
        }
        HolderField {
            objectName: "perkValueField"
            width: (parent.width - TilloraTheme.spacingS) / 2
            holder: dialog.state.perkValue
            label: L10n.t("Giá trị")
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
    }
    T.Switch {
        id: invoiceSwitch
        objectName: "autoInvoiceSwitch"
        width: parent.width
        implicitHeight: TilloraTheme.buttonMinHeight
        checked: dialog.state.autoInvoice
        onToggled: dialog.state.autoInvoice = invoiceSwitch.checked
        indicator: Rectangle {
            x: invoiceSwitch.width - width
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 2 * TilloraTheme.iconSize + TilloraTheme.spacingXs
            implicitHeight: TilloraTheme.iconSize + TilloraTheme.spacingXs
            radius: height / 2
            color: invoiceSwitch.checked ? TilloraTheme.primary : TilloraTheme.trackFill
            Rectangle {
                x: invoiceSwitch.checked ? parent.width - width - 2 : 2
                anchors.verticalCenter: parent.verticalCenter
                width: parent.height - 4
                height: width
                radius: width / 2
                color: TilloraTheme.surface
            }
        }
        contentItem: AppText {
            rightPadding: invoiceSwitch.indicator.width + TilloraTheme.spacingS
            text: L10n.t("Tự bật xuất hóa đơn")
            textStyle: TilloraTheme.BodyLarge
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            enabled: !dialog.state.saving
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "saveButton"
            text: L10n.t("Lưu")
            busy: dialog.state.saving
            onClicked: dialog.state.confirm()
        }
    ]
}
