pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Widgets.Book
import Tillora.Screens.CatalogueKiosk

// The shoppers' catalogue: a top bar (logo for staff, the device's name, the customer), the category
// chips, the page-flip book with a details button per page, the side panel with the product and the
// cart buttons, the cart sheet and the transfer QR.
Rectangle {
    id: screen
    objectName: "catalogueKioskScreen"
    required property CatalogueKioskScreenState state
    color: TilloraTheme.pageBackground

    readonly property bool loading: state.status === LoadStatus.Loading

    BookPageController { id: jumps }

    // ---- Top bar
    Rectangle {
        id: topBar
        objectName: "catalogueTopBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        color: TilloraTheme.surface
        border.width: 1
        border.color: TilloraTheme.cardBorder

        Item {
            id: logo
            objectName: "catalogueLogo"
            x: TilloraTheme.spacingL
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            Image {
                id: logoImage
                anchors.fill: parent
                source: TilloraTheme.logo
                fillMode: Image.PreserveAspectFit
                sourceSize.width: 88
                sourceSize.height: 88
            }
            AppIcon {
                anchors.centerIn: parent
                visible: logoImage.status === Image.Error
                name: "store"
                color: TilloraTheme.primary
            }
            MouseArea {
                anchors.fill: parent
                onClicked: screen.state.tapLogo()
            }
        }

        Column {
            anchors.left: logo.right
            anchors.leftMargin: TilloraTheme.spacingM
            anchors.right: customerButton.left
            anchors.rightMargin: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                objectName: "catalogueTitle"
                width: parent.width
                text: screen.state.title
                textStyle: TilloraTheme.TitleLarge
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            AppText {
                objectName: "catalogueWelcome"
                width: parent.width
                visible: text !== ""
                text: screen.state.welcomeText
                muted: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        AppButton {
            id: customerButton
            objectName: "catalogueCustomerButton"
            anchors.right: parent.right
            // Clear of the window's own buttons in the top right corner.
            anchors.rightMargin: TilloraTheme.windowButtonsWidth + TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            kind: AppButton.Outlined
            iconName: "person"
            text: screen.state.customerLabel
            onClicked: screen.state.chooseCustomer()
        }
    }

    // ---- Category chips
    Flickable {
        id: chips
        objectName: "catalogueCategoryBar"
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: visible ? TilloraTheme.chipHeight + 2 * TilloraTheme.spacingS : 0
        visible: screen.state.bookShown && screen.state.categories.length > 0
        contentWidth: chipRow.implicitWidth + 2 * TilloraTheme.spacingL
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: chipRow
            x: TilloraTheme.spacingL
            anchors.verticalCenter: parent.verticalCenter
            spacing: TilloraTheme.spacingS
            Repeater {
                model: screen.state.categories
                delegate: AppChip {
                    id: chip
                    required property var modelData
                    required property int index
                    objectName: "catalogueChip_" + index
                    readonly property bool active: modelData.active
                    text: modelData.name
                    tone: active ? AppChip.Accent : AppChip.Neutral
                    MouseArea {
                        anchors.fill: parent
                        onClicked: jumps.moTrang(chip.modelData.page)
                    }
                }
            }
        }
    }

    Item {
        id: content
        anchors.top: chips.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        AppSpinner {
            objectName: "catalogueSpinner"
            anchors.centerIn: parent
            visible: screen.loading
        }

        Column {
            objectName: "catalogueErrorView"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * TilloraTheme.spacingXl, 520)
            spacing: TilloraTheme.spacingM
            visible: !screen.loading && screen.state.errorText !== ""
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "document"
                size: 56
                color: TilloraTheme.textMuted
            }
            AppText {
                objectName: "catalogueErrorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screen.state.errorText
                textStyle: TilloraTheme.BodyLarge
            }
            AppButton {
                objectName: "catalogueRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                iconName: "refresh"
                text: L10n.t("Thử lại")
                onClicked: screen.state.reload()
            }
        }

        BookPageView {
            id: bookView
            objectName: "catalogueBook"
            anchors.fill: parent
            visible: screen.state.bookShown
            book: screen.state.book
            baseUrl: screen.state.serverUrl
            idKey: "sku_id"
            controller: jumps
            onHotspotTapped: itemId => screen.state.chooseSku(itemId)
            onPageChanged: index => screen.state.setPage(index)
            overlay: Component {
                Rectangle {
                    id: details
                    objectName: "catalogueDetailsButton"
                    property int pageIndex
                    // Read again when the book or its products are loaded anew.
                    readonly property string skuId: screen.state.book && screen.state.skuOfPage(pageIndex)
                    visible: skuId !== ""
                    width: detailsRow.implicitWidth + 2 * TilloraTheme.spacingL
                    height: 44
                    radius: height / 2
                    color: TilloraTheme.toastBackground
                    Row {
                        id: detailsRow
                        anchors.centerIn: parent
                        spacing: TilloraTheme.spacingS
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "info"
                            size: 18
                            color: TilloraTheme.onPrimary
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: L10n.t("Xem chi tiết sản phẩm")
                            color: TilloraTheme.onPrimary
                            font.weight: Font.DemiBold
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: screen.state.chooseSku(details.skuId)
                    }
                }
            }
        }

        CatalogueCartButton {
            objectName: "catalogueFloatingCart"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: TilloraTheme.spacingL
            visible: screen.state.bookShown && !screen.state.panelShown
            count: screen.state.cartCount
            text: screen.state.cartButtonText
            onClicked: screen.state.openPanel()
        }

        CatalogueSidePanel {
            objectName: "catalogueSidePanel"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: Math.max(300, Math.min(420, screen.width * 0.42))
            visible: screen.state.panelShown
            state: screen.state
        }
    }

    CatalogueCartSheet {
        anchors.fill: parent
        visible: screen.state.cartSheetOpen
        state: screen.state
    }

    CatalogueQrDialog {
        anchors.fill: parent
        visible: screen.state.qrOpen
        state: screen.state
    }

    // The snack bar: dark, 2 s.
    Rectangle {
        objectName: "catalogueToast"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: TilloraTheme.spacingXl
        width: Math.min(toastText.implicitWidth + 2 * TilloraTheme.spacingL, parent.width - 2 * TilloraTheme.spacingL)
        height: toastText.implicitHeight + 2 * TilloraTheme.spacingM
        radius: TilloraTheme.toastRadius
        color: TilloraTheme.toastBackground
        visible: screen.state.toastText !== ""
        AppText {
            id: toastText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, screen.width - 4 * TilloraTheme.spacingL)
            text: screen.state.toastText
            color: TilloraTheme.onPrimary
            wrapMode: Text.Wrap
        }
    }
}
