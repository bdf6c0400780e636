pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CatalogueKiosk

// The panel at the right edge: the product chosen on the book (or a hint without one), and at the
// bottom the cart button and, with lines in the cart, the checkout.
Rectangle {
    id: panel
    required property CatalogueKioskScreenState state
    readonly property var product: state.selected
    color: TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder

    // Taps on the panel stay on it.
    MouseArea {
        anchors.fill: parent
    }

    AppIconButton {
        id: closeButton
        objectName: "cataloguePanelClose"
        x: TilloraTheme.spacingS
        y: TilloraTheme.spacingS
        iconName: "close"
        toolTip: L10n.t("Đóng")
        onClicked: panel.state.closePanel()
    }

    Flickable {
        id: scroll
        anchors.top: closeButton.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        anchors.margins: TilloraTheme.spacingL
        clip: true
        contentWidth: width
        contentHeight: body.implicitHeight
        flickableDirection: Flickable.VerticalFlick

        Column {
            id: body
            width: scroll.width
            spacing: TilloraTheme.spacingM

            // Without a product: how to use the book.
            Column {
                width: parent.width
                spacing: TilloraTheme.spacingM
                visible: !panel.state.hasSelected
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "info"
                    size: 40
                    color: TilloraTheme.textMuted
                }
                AppText {
                    objectName: "cataloguePanelHint"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    muted: true
                    text: L10n.t("Vuốt để lật trang. Bấm \"Xem chi tiết sản phẩm\" ở đáy trang để xem thông tin.")
                }
            }

            Column {
                width: parent.width
                spacing: TilloraTheme.spacingM
                visible: panel.state.hasSelected
                Image {
                    width: parent.width
                    height: 200
                    visible: panel.product.imageUrl !== undefined && panel.product.imageUrl !== "" && status !== Image.Error
                    source: panel.product.imageUrl || ""
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                }
                AppText {
                    objectName: "catalogueProductName"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: panel.product.name || ""
                    textStyle: TilloraTheme.TitleLarge
                    font.weight: Font.Bold
                }
                AppText {
                    objectName: "catalogueProductPrice"
                    text: panel.product.priceText || ""
                    textStyle: TilloraTheme.TitleMedium
                    color: TilloraTheme.primary
                    font.weight: Font.Bold
                }
                AppText {
                    width: parent.width
                    visible: text !== ""
                    wrapMode: Text.Wrap
                    text: panel.product.description || ""
                }
                Repeater {
                    model: panel.product.rows || []
                    delegate: Row {
                        id: info
                        required property var modelData
                        width: body.width
                        AppText {
                            width: info.width * 0.4
                            text: info.modelData.label
                            muted: true
                        }
                        AppText {
                            width: info.width * 0.6
                            wrapMode: Text.Wrap
                            text: info.modelData.value
                            font.weight: Font.Bold
                        }
                    }
                }
                AppButton {
                    objectName: "catalogueAddButton"
                    width: parent.width
                    iconName: "cart"
                    text: panel.product.addLabel || ""
                    enabled: panel.product.inStock === true
                    onClicked: panel.state.addSku(panel.product.skuId)
                }
            }
        }
    }

    Column {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: TilloraTheme.spacingL
        spacing: TilloraTheme.spacingS
        CatalogueCartButton {
            objectName: "cataloguePanelCart"
            width: parent.width
            count: panel.state.cartCount
            text: panel.state.cartButtonText
            onClicked: panel.state.openCart()
        }
        AppButton {
            objectName: "cataloguePanelCheckout"
            width: parent.width
            visible: panel.state.cartCount > 0
            kind: AppButton.Outlined
            text: L10n.t("Thanh toán")
            enabled: !panel.state.paying
            onClicked: panel.state.checkout()
        }
    }
}
