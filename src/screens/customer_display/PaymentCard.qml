pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CustomerDisplay

// The payment waiting for the guest: the method, the QR (a picture sent with it, loaded from its
// address, or drawn from the QR text), the amount, the subtotal and VAT when there is VAT, a request.
Rectangle {
    id: card
    required property CustomerDisplayScreenState state
    property real unit: 1
    readonly property real qrSide: Math.min(300 * unit, width - 2 * TilloraTheme.spacingXl)

    color: TilloraTheme.surface
    radius: TilloraTheme.dialogRadius
    border.color: TilloraTheme.cardBorder
    border.width: TilloraTheme.cardBorderWidth
    height: content.implicitHeight + 2 * TilloraTheme.spacingXl * unit

    Column {
        id: content
        anchors.centerIn: parent
        width: parent.width - 2 * TilloraTheme.spacingXl
        spacing: TilloraTheme.spacingL * card.unit

        AppText {
            objectName: "paymentTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: card.state.paymentTitle
            font.pixelSize: Math.round(TilloraTheme.font(TilloraTheme.TitleLarge).pixelSize * card.unit)
            font.weight: Font.Bold
        }
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: card.qrSide
            height: card.qrSide
            PaymentQrCode {
                objectName: "paymentQrCode"
                anchors.fill: parent
                visible: card.state.qrKind !== "web"
                text: card.state.qrText
                dataUrl: card.state.qrKind === "data" ? card.state.qrImageUrl : ""
            }
            Image {
                objectName: "paymentQrImage"
                anchors.fill: parent
                visible: card.state.qrKind === "web"
                source: card.state.qrKind === "web" ? card.state.qrImageUrl : ""
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
        }
        AppText {
            objectName: "paymentAmount"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.state.amountText
            font.pixelSize: Math.round(TilloraTheme.font(TilloraTheme.HeadlineSmall).pixelSize * card.unit)
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
            font.weight: Font.Black
            color: TilloraTheme.primary
        }
        AppText {
            objectName: "paymentTaxLine"
            width: parent.width
            visible: card.state.showTaxLine
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: card.state.taxLineText
            muted: true
            font.pixelSize: Math.round(TilloraTheme.font(TilloraTheme.BodyMedium).pixelSize * card.unit)
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.t("Vui lòng kiểm tra đơn và thanh toán")
            muted: true
            font.pixelSize: Math.round(TilloraTheme.font(TilloraTheme.BodyMedium).pixelSize * card.unit)
        }
    }
}
