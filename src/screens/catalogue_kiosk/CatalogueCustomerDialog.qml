pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CatalogueKiosk

// The shopper's customer: the phone number, and a name when the number is new. Nothing else of a
// customer is asked or shown on the kiosk.
DialogFrame {
    id: dialog
    objectName: "catalogueCustomerDialog"
    required property CatalogueCustomerDialogState state

    title: L10n.t("Thông tin khách hàng")
    preferredWidth: 440
    dismissOnScrim: true
    onDismissed: state.cancel()

    Column {
        width: parent.width
        spacing: TilloraTheme.spacingM

        AppTextField {
            objectName: "catalogueCustomerPhone"
            width: parent.width
            label: L10n.t("Số điện thoại")
            iconName: "phone"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            maximumLength: 11
            onTextChanged: dialog.state.editPhone(text)
            onAccepted: dialog.state.confirm()
            Component.onCompleted: {
                text = dialog.state.phone
                if (!dialog.state.askName)
                    forceInputFocus()
            }
        }
        AppTextField {
            objectName: "catalogueCustomerName"
            width: parent.width
            visible: dialog.state.askName
            label: L10n.t("Tên khách hàng")
            iconName: "person"
            maximumLength: 120
            onTextChanged: dialog.state.editName(text)
            onAccepted: dialog.state.confirm()
            Component.onCompleted: {
                if (dialog.state.askName)
                    forceInputFocus()
            }
        }
        AppText {
            objectName: "catalogueCustomerMessage"
            width: parent.width
            visible: text !== ""
            text: dialog.state.message
            wrapMode: Text.Wrap
            muted: true
        }
    }

    actions: [
        AppButton {
            objectName: "catalogueCustomerNone"
            kind: AppButton.Plain
            text: L10n.t("Bán cho người tiêu dùng")
            onClicked: dialog.state.chooseNone()
        },
        AppButton {
            objectName: "catalogueCustomerConfirm"
            text: dialog.state.askName ? L10n.t("Thêm") : L10n.t("Tìm")
            enabled: dialog.state.phone.length >= 10 && (!dialog.state.askName || dialog.state.name.trim() !== "")
            onClicked: dialog.state.confirm()
        }
    ]
}
