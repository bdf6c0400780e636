pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Widgets.Dialogs
import Tillora.Widgets.Sales

// Confirming a bank transfer by hand: the unmatched transfers of the last hours (the exact amount
// preselected), a reason, and the cashier's own PIN. A tap outside closes it without a result.
DialogFrame {
    id: dialog
    objectName: "manualConfirmDialog"
    required property ManualConfirmDialogState state

    preferredWidth: 560
    dismissOnScrim: true
    onDismissed: state.cancel()

    // Header: title and sentence, the close button at the right.
    Item {
        width: parent.width
        height: Math.max(headerText.implicitHeight, closeButton.height)
        Column {
            id: headerText
            anchors.left: parent.left
            anchors.right: closeButton.left
            anchors.rightMargin: TilloraTheme.spacingS
            spacing: TilloraTheme.spacingXs
            AppText {
                width: parent.width
                text: L10n.t("Xác nhận thủ công")
                textStyle: TilloraTheme.TitleLarge
                wrapMode: Text.Wrap
            }
            AppText {
                objectName: "headerText"
                width: parent.width
                text: dialog.state.headerText
                muted: true
                wrapMode: Text.Wrap
            }
        }
        AppIconButton {
            id: closeButton
            objectName: "closeButton"
            anchors.right: parent.right
            iconName: "close"
            toolTip: L10n.t("Đóng")
            onClicked: dialog.state.cancel()
        }
    }

    // 1. The transfers.
    Item {
        width: parent.width
        height: reloadButton.height
        AppText {
            anchors.left: parent.left
            anchors.right: reloadButton.left
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("1. Đối chiếu tiền-về chưa khớp")
            textStyle: TilloraTheme.TitleSmall
            elide: Text.ElideRight
        }
        AppButton {
            id: reloadButton
            objectName: "reloadButton"
            anchors.right: parent.right
            kind: AppButton.Plain
            iconName: "refresh"
            text: L10n.t("Tải lại")
            enabled: dialog.state.status !== LoadStatus.Loading
            onClicked: dialog.state.reload()
        }
    }

    AppSpinner {
        visible: dialog.state.status === LoadStatus.Loading
        size: 24
    }

    // The reload is the header's "Tải lại".
    InlineMessage {
        objectName: "loadError"
        width: parent.width
        height: implicitHeight
        visible: dialog.state.errorText !== ""
        text: dialog.state.errorText
        error: true
    }

    Column {
        id: rowsColumn
        objectName: "transactionRows"
        width: parent.width
        spacing: TilloraTheme.spacingS
        visible: dialog.state.status !== LoadStatus.Loading && dialog.state.transactions.count > 0

        Repeater {
            model: dialog.state.transactions
            delegate: TransactionRow {
                required property int index
                width: rowsColumn.width
                onTapped: dialog.state.choose(index)
            }
        }
    }

    Rectangle {
        objectName: "noTransactions"
        width: parent.width
        visible: dialog.state.status === LoadStatus.Ready && dialog.state.transactions.count === 0
        height: emptyText.implicitHeight + 2 * TilloraTheme.spacingM
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.pillMutedFill
        AppText {
            id: emptyText
            anchors.fill: parent
            anchors.margins: TilloraTheme.spacingM
            text: L10n.t("Không có khoản tiền-về nào chưa khớp trong 4 giờ qua. Nếu khách đã chuyển mà webhook chưa về, dùng bước 2 bên dưới.")
            muted: true
            wrapMode: Text.Wrap
        }
    }

    // 2. Reason and PIN.
    AppText {
        width: parent.width
        text: L10n.t("2. Lý do / ghi chú đối soát")
        textStyle: TilloraTheme.TitleSmall
        wrapMode: Text.Wrap
    }

    AppTextField {
        objectName: "reasonField"
        width: parent.width
        placeholderText: L10n.t("VD: Khách quét QR cũ, đã kiểm tra app ngân hàng thấy tiền về")
        text: dialog.state.reason
        onTextChanged: dialog.state.reason = text
    }

    AppTextField {
        objectName: "pinField"
        width: parent.width
        label: L10n.t("PIN của bạn (hoặc Admin)")
        iconName: "lock"
        echoMode: TextInput.Password
        input.passwordCharacter: "•"
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        validator: PinDigitsValidator {}
        onTextChanged: dialog.state.editPin(text)
        onAccepted: dialog.state.confirm()
    }

    AppText {
        width: parent.width
        text: L10n.t("Bạn chịu trách nhiệm xác nhận khoản thu này — được ghi vào nhật ký.")
        textStyle: TilloraTheme.BodySmall
        muted: true
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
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
            text: dialog.state.confirmText
            onClicked: dialog.state.confirm()
        }
    ]
}
