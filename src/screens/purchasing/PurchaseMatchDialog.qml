pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse
import Tillora.Screens.Purchasing

// "Cân bằng mặt hàng nhập": the imported row, the proposed items, a new item from the row or skipping
// it; closed only by "Xác nhận" once something is chosen.
DialogFrame {
    id: dialog
    objectName: "purchaseMatchDialog"
    required property PurchaseMatchDialogState state

    title: L10n.t("Cân bằng mặt hàng nhập")
    preferredWidth: 520
    dismissOnScrim: false

    AppText {
        width: parent.width
        text: dialog.state.rowTitle
        font.weight: Font.Bold
        wrapMode: Text.Wrap
    }
    AppText {
        width: parent.width
        wrapMode: Text.Wrap
        muted: true
        text: L10n.t("Không tìm thấy mã chính xác. Hãy xác nhận đây là hàng cũ hay tạo mặt hàng mới; hệ thống không tự tạo bản trùng.")
    }
    AppText {
        text: L10n.t("Mặt hàng cần liên kết")
        textStyle: TilloraTheme.LabelLarge
    }
    Repeater {
        model: dialog.state.options
        delegate: KvRadioOption {
            required property var modelData
            required property int index
            objectName: "matchOption_" + index
            width: parent ? parent.width : 0
            label: modelData.label
            selected: dialog.state.chosen === modelData.value
            onTap: dialog.state.choose(modelData.value)
        }
    }
    actions: [
        AppButton {
            objectName: "matchConfirm"
            text: L10n.t("Xác nhận")
            enabled: dialog.state.chosen !== ""
            onClicked: dialog.state.confirm()
        }
    ]
}
