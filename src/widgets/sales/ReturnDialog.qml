pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Widgets.Sales

// The return of goods from one paid retail bill: the lines still returnable, a reason, the refund
// method and the refund total; confirm posts it. A tap outside does not close it.
DialogFrame {
    id: dialog
    objectName: "returnDialog"
    required property ReturnDialogState state

    title: L10n.t("Trả hàng")
    preferredWidth: 520
    onDismissed: if (!state.submitting) state.cancel()

    AppSpinner {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: dialog.state.status === LoadStatus.Loading
        size: 32
    }

    InlineMessage {
        objectName: "loadError"
        width: parent.width
        height: implicitHeight
        visible: dialog.state.status === LoadStatus.Failed
        text: dialog.state.errorText
        error: true
        retryable: true
        onRetry: dialog.state.reload()
    }

    AppText {
        objectName: "allReturned"
        width: parent.width
        visible: dialog.state.status === LoadStatus.Ready && dialog.state.lines.count === 0
        text: L10n.t("Bill này đã được trả hết.")
        wrapMode: Text.Wrap
    }

    Column {
        width: parent.width
        spacing: TilloraTheme.spacingM
        visible: dialog.state.status === LoadStatus.Ready && dialog.state.lines.count > 0

        ListView {
            id: lineList
            objectName: "lineList"
            width: parent.width
            // Room for about four cards; more scroll inside.
            height: Math.min(contentHeight, dialog.height * 0.45)
            clip: true
            spacing: TilloraTheme.spacingS
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.state.lines
            delegate: ReturnLineCard {
                required property int index
                width: lineList.width
                row: index
                editable: !dialog.state.submitting
                onDecreased: dialog.state.decrease(index)
                onIncreased: dialog.state.increase(index)
                onDispositionChosen: (disposition) => dialog.state.setDisposition(index, disposition)
            }
        }

        AppTextField {
            objectName: "reasonField"
            width: parent.width
            label: L10n.t("Lý do trả")
            text: dialog.state.reason
            enabled: !dialog.state.submitting
            onTextChanged: dialog.state.reason = text
        }

        Item {
            width: parent.width
            height: Math.max(methodRow.height, totalRow.height)
            Row {
                id: methodRow
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: TilloraTheme.spacingS
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.t("Hoàn qua") + ": "
                }
                RefundMethodBox {
                    objectName: "refundMethodBox"
                    width: Math.min(implicitWidth, dialog.width * 0.5)
                    rows: dialog.state.refundMethods
                    currentIndex: dialog.state.refundMethodIndex
                    enabled: !dialog.state.submitting
                    onChosen: (row) => dialog.state.refundMethod = dialog.state.refundMethods[row].value
                }
            }
            Row {
                id: totalRow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: TilloraTheme.spacingXs
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.t("Hoàn") + ": "
                }
                AppText {
                    objectName: "refundTotal"
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.state.refundTotalText
                    textStyle: TilloraTheme.TitleMedium
                    color: TilloraTheme.error
                }
            }
        }
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            enabled: !dialog.state.submitting
            onClicked: dialog.state.decline()
        },
        AppButton {
            objectName: "confirmButton"
            text: dialog.state.confirmText
            busy: dialog.state.submitting
            enabled: dialog.state.canConfirm
            onClicked: dialog.state.confirm()
        }
    ]
}
