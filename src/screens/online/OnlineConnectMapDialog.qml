pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.Online

// The shop, the branch it serves and the warehouse its orders ship from; a press beside it cancels.
DialogFrame {
    id: dialog
    objectName: "onlineConnectMapDialog"
    required property OnlineConnectMapDialogState state

    title: L10n.t("Ánh xạ gian hàng → chi nhánh → kho")
    preferredWidth: 480
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppText {
        text: L10n.t("Gian hàng")
        muted: true
    }
    OnlineReconChoiceBox {
        objectName: "onlineConnectMapShop"
        width: parent.width
        rows: dialog.state.shopChoices
        currentIndex: dialog.state.shopIndex
        onChosen: (row) => dialog.state.chooseShop(row)
    }
    AppText {
        text: L10n.t("Chi nhánh")
        muted: true
    }
    OnlineReconChoiceBox {
        objectName: "onlineConnectMapBranch"
        width: parent.width
        rows: dialog.state.branchChoices
        currentIndex: dialog.state.branchIndex
        onChosen: (row) => dialog.state.chooseBranch(row)
    }
    AppText {
        text: L10n.t("Kho xuất hàng")
        muted: true
    }
    OnlineReconChoiceBox {
        objectName: "onlineConnectMapWarehouse"
        width: parent.width
        rows: dialog.state.warehouseChoices
        currentIndex: dialog.state.warehouseIndex
        onChosen: (row) => dialog.state.chooseWarehouse(row)
    }
    AppText {
        width: parent.width
        wrapMode: Text.Wrap
        muted: true
        font.pixelSize: TilloraTheme.captionTextSize
        text: L10n.t("Mặc định chạy shadow mode: chưa trừ kho, ghi thanh toán hoặc đẩy dữ liệu lên sàn.")
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "confirmButton"
            text: L10n.t("Xác nhận ánh xạ")
            onClicked: dialog.state.confirm()
        }
    ]
}
