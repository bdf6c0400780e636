pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// Leaving a count with unsaved work: stay, leave and drop it, or keep it as a draft and leave.
DialogFrame {
    id: dialog
    objectName: "stocktakeLeaveDialog"
    required property WarehouseStocktakeLeaveDialogState state

    title: L10n.t("Phiếu kiểm chưa lưu")
    preferredWidth: 520
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppText {
        width: parent.width
        text: L10n.t("Bạn chưa lưu tạm phiếu kiểm này. Lưu tạm để kiểm tiếp sau, hay thoát và bỏ hết?")
        textStyle: TilloraTheme.BodyLarge
        wrapMode: Text.Wrap
    }

    actions: [
        AppButton {
            objectName: "stocktakeLeaveStay"
            kind: AppButton.Plain
            text: L10n.t("Ở lại")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "stocktakeLeaveDiscard"
            kind: AppButton.Outlined
            danger: true
            text: L10n.t("Thoát, bỏ phiếu")
            onClicked: dialog.state.discard()
        },
        AppButton {
            objectName: "stocktakeLeaveSave"
            text: L10n.t("Lưu tạm & thoát")
            onClicked: dialog.state.saveAndLeave()
        }
    ]
}
