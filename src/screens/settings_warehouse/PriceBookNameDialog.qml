pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SettingsWarehouse

// "Tạo bảng giá" / "Đổi tên bảng giá": the name, focused; Enter saves as "Lưu" does.
DialogFrame {
    id: dialog
    objectName: "priceBookNameDialog"
    required property PriceBookNameDialogState state

    title: L10n.t(state.title)
    preferredWidth: 340
    onDismissed: state.cancel()

    AppText {
        width: parent.width
        text: L10n.t("Tên bảng giá")
        textStyle: TilloraTheme.LabelMedium
    }
    AppTextField {
        id: field
        objectName: "priceBookNameField"
        width: parent.width
        placeholderText: L10n.t("VD: Giá sỉ, Giá GrabMart…")
        onTextChanged: dialog.state.editName(text)
        onAccepted: dialog.state.confirm()
        Component.onCompleted: {
            text = dialog.state.name
            forceInputFocus()
        }
    }

    actions: [
        AppButton {
            objectName: "priceBookNameCancel"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "priceBookNameSave"
            text: L10n.t("Lưu")
            onClicked: dialog.state.confirm()
        }
    ]
}
