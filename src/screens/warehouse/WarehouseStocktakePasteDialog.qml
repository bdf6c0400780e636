pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Dialogs
import Tillora.Screens.Warehouse

// The table copied from a spreadsheet, pasted as it is: one row per item, its code, its count, then
// batch, expiry and quantity for each batch.
DialogFrame {
    id: dialog
    objectName: "stocktakePasteDialog"
    required property WarehouseStocktakePasteDialogState state

    title: L10n.t("Nhập kiểm kho từ file")
    preferredWidth: 620
    onDismissed: state.cancel()

    Column {
        width: parent.width
        spacing: TilloraTheme.spacingM
        AppText {
            width: parent.width
            text: L10n.t("Mở file mẫu (Excel/CSV) → copy toàn bộ bảng → dán vào đây. Cột: Mã hàng | Số lượng | Lô 1 | Hạn sử dụng 1 | Số lượng 1 | Lô 2 | …")
            muted: true
            wrapMode: Text.Wrap
        }
        NoteTextArea {
            id: area
            objectName: "stocktakePasteText"
            width: parent.width
            minLines: 12
            maxLines: 12
            input.font.family: TilloraTheme.monoFontFamily
            input.wrapMode: TextEdit.NoWrap
            placeholderText: "Mã hàng\tSố lượng\tLô 1\tHạn sử dụng 1\tSố lượng 1\n00060\t\tL001\t15/10/2020\t1"
            text: dialog.state.text.text
            onEdited: value => dialog.state.text.text = value
            Component.onCompleted: forceInputFocus()
        }
    }

    actions: [
        AppButton {
            objectName: "stocktakePasteCancel"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "stocktakePasteApply"
            text: L10n.t("Nhập vào phiếu")
            onClicked: dialog.state.confirm()
        }
    ]
}
