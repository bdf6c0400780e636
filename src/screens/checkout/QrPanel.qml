pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.Checkout

// The bank-transfer QR of the bill: the picture, the bank rows, and the ways to confirm the transfer.
Rectangle {
    id: panel
    objectName: "qrPanel"
    required property CheckoutDialogState state
    readonly property int qrSize: 240
    readonly property int padding: TilloraTheme.spacingM
    // The narrowest column of bank rows and buttons that still sits beside the QR (a 1024 px window).
    readonly property int detailsMinWidth: 264
    // The panel's width with the details beside the QR.
    readonly property int besideWidth: qrSize + TilloraTheme.spacingM + detailsMinWidth + 2 * padding

    implicitHeight: content.implicitHeight + 2 * padding
    radius: TilloraTheme.cardRadius
    color: TilloraTheme.fieldFill
    border.width: TilloraTheme.cardBorderWidth
    border.color: TilloraTheme.cardBorder

    Column {
        id: content
        x: panel.padding
        y: panel.padding
        width: parent.width - 2 * panel.padding
        spacing: TilloraTheme.spacingM

        // The bank rows and the buttons beside the QR where they fit, under it otherwise: the QR keeps
        // the size that scans from across the counter, and beside it the whole panel stays in sight on
        // a 768 px high till.
        Grid {
            id: qrLayout
            readonly property bool besides: content.width >= panel.qrSize + spacing + panel.detailsMinWidth
            width: parent.width
            columns: besides ? 2 : 1
            spacing: TilloraTheme.spacingM
            horizontalItemAlignment: Grid.AlignHCenter

            Rectangle {
                id: qrBox
                objectName: "qrBox"
                width: Math.min(panel.qrSize, content.width)
                height: width
                color: TilloraTheme.surface
                border.width: 1
                border.color: TilloraTheme.cardBorder
                Image {
                    objectName: "qrImage"
                    anchors.fill: parent
                    anchors.margins: TilloraTheme.spacingXs
                    visible: panel.state.qrImageUrl !== ""
                    source: panel.state.qrImageUrl
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                }
                CheckoutIcon {
                    anchors.centerIn: parent
                    visible: panel.state.qrImageUrl === ""
                    name: "qrcode"
                    size: 96
                    color: TilloraTheme.textFaint
                }
            }

            Column {
                objectName: "qrDetails"
                width: qrLayout.besides ? qrLayout.width - qrBox.width - qrLayout.spacing : qrLayout.width
                spacing: TilloraTheme.spacingS

                Row {
                    spacing: TilloraTheme.spacingS
                    AppText {
                        objectName: "qrTitle"
                        text: panel.state.qrTitle
                        textStyle: TilloraTheme.TitleMedium
                    }
                    AppSpinner {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: panel.state.qrLoading
                        size: 18
                    }
                }
                Repeater {
                    model: [
                        { label: L10n.t("Ngân hàng"), value: panel.state.qrBankName },
                        { label: L10n.t("Số tài khoản"), value: panel.state.qrBankAccount },
                        { label: L10n.t("Số tiền"), value: panel.state.qrAmountText },
                        { label: L10n.t("Nội dung CK"), value: panel.state.qrReference }
                    ]
                    // Label and value on one line where they fit, the value below otherwise.
                    delegate: Flow {
                        id: bankRow
                        required property var modelData
                        width: parent ? parent.width : 0
                        spacing: TilloraTheme.spacingS
                        AppText {
                            width: Math.min(100, bankRow.width)
                            topPadding: 2 // on the value's line
                            text: bankRow.modelData.label
                            textStyle: TilloraTheme.BodySmall
                            muted: true
                            elide: Text.ElideRight
                        }
                        AppText {
                            width: Math.min(implicitWidth, bankRow.width)
                            text: bankRow.modelData.value !== "" ? bankRow.modelData.value : "—"
                            wrapMode: Text.WrapAnywhere
                            textStyle: TilloraTheme.BodyMedium
                            font.weight: Font.DemiBold
                        }
                    }
                }
                AppText {
                    objectName: "qrError"
                    width: parent.width
                    visible: panel.state.qrError !== ""
                    text: panel.state.qrError
                    color: TilloraTheme.error
                    wrapMode: Text.Wrap
                }
                Flow {
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    AppButton {
                        objectName: "qrRefreshButton"
                        kind: AppButton.Outlined
                        iconName: "refresh"
                        text: L10n.t("Tạo lại QR")
                        enabled: !panel.state.qrLoading
                        onClicked: panel.state.refreshQr()
                    }
                    AppButton {
                        objectName: "qrTransferredButton"
                        kind: AppButton.Outlined
                        iconName: "check"
                        text: L10n.t("Xác nhận đã chuyển khoản")
                        enabled: !panel.state.busy && !panel.state.confirmingTransfer && panel.state.collecting
                        onClicked: panel.state.confirmTransfer()
                    }
                    AppButton {
                        objectName: "qrPayosButton"
                        visible: panel.state.payosOffered
                        kind: AppButton.Outlined
                        text: L10n.t("Kiểm tra payOS")
                        enabled: !panel.state.busy && !panel.state.confirmingTransfer
                        onClicked: panel.state.checkPayos()
                    }
                    AppButton {
                        objectName: "qrManualConfirmButton"
                        visible: panel.state.manualConfirmOffered
                        kind: AppButton.Outlined
                        text: L10n.t("Khách đã chuyển? Xác nhận thủ công")
                        iconName: "alert"
                        enabled: !panel.state.busy && !panel.state.confirmingTransfer
                        onClicked: panel.state.manualConfirm()
                    }
                }
                Row {
                    objectName: "qrAutoConfirming"
                    width: parent.width
                    visible: panel.state.autoConfirming
                    spacing: TilloraTheme.spacingS
                    AppSpinner {
                        id: autoSpinner
                        anchors.verticalCenter: parent.verticalCenter
                        size: 16
                        color: TilloraTheme.amberText
                    }
                    AppText {
                        width: parent.width - autoSpinner.width - parent.spacing
                        wrapMode: Text.Wrap
                        text: L10n.t("Đang tự động xác nhận khi có tiền về...")
                        textStyle: TilloraTheme.BodySmall
                        color: TilloraTheme.amberText
                    }
                }
            }
        }
    }
}
