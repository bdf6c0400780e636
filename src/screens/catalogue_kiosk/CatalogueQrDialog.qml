pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CatalogueKiosk

// "Quét mã để chuyển khoản": the total, the QR (or why there is none), the bank, and a waiting row,
// until the bank reports the payment or "Đóng". A tap outside does not close it.
Item {
    id: layer
    objectName: "catalogueQrDialog"
    required property CatalogueKioskScreenState state

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.scrim
        MouseArea {
            anchors.fill: parent
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(460, layer.width - 2 * TilloraTheme.spacingL)
        height: Math.min(body.implicitHeight + 2 * TilloraTheme.spacingXl, layer.height - 2 * TilloraTheme.spacingL)
        radius: TilloraTheme.dialogRadius
        color: TilloraTheme.surface
        clip: true

        Column {
            id: body
            x: TilloraTheme.spacingXl
            y: TilloraTheme.spacingXl
            width: parent.width - 2 * TilloraTheme.spacingXl
            spacing: TilloraTheme.spacingM

            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: L10n.t("Quét mã để chuyển khoản")
                textStyle: TilloraTheme.TitleLarge
                font.weight: Font.Bold
            }
            AppText {
                objectName: "catalogueQrTotal"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: layer.state.qrTotalText
                textStyle: TilloraTheme.HeadlineMedium
                font.weight: Font.Bold
                color: TilloraTheme.primary
            }
            Item {
                width: parent.width
                height: layer.state.qrImageUrl !== "" && qrImage.status !== Image.Error ? 300 : notice.implicitHeight
                Image {
                    id: qrImage
                    objectName: "catalogueQrImage"
                    anchors.fill: parent
                    visible: layer.state.qrImageUrl !== "" && status !== Image.Error
                    source: layer.state.qrImageUrl
                    fillMode: Image.PreserveAspectFit
                }
                AppText {
                    id: notice
                    objectName: "catalogueQrNotice"
                    width: parent.width
                    visible: layer.state.qrImageUrl === "" || qrImage.status === Image.Error
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: TilloraTheme.error
                    text: layer.state.qrImageUrl === "" ? L10n.t("Không tạo được mã QR — mời thanh toán tại quầy.")
                                                         : L10n.t("Không tải được mã QR — mời thanh toán tại quầy.")
                }
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: layer.state.qrBankLine
                font.weight: Font.DemiBold
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: layer.state.qrHolderLine
                muted: true
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: TilloraTheme.spacingS
                AppSpinner {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 16
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.t("Đang chờ xác nhận chuyển khoản...")
                    muted: true
                }
            }
            AppButton {
                objectName: "catalogueQrClose"
                anchors.horizontalCenter: parent.horizontalCenter
                kind: AppButton.Outlined
                text: L10n.t("Đóng")
                onClicked: layer.state.closeQr()
            }
        }
    }
}
