pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CatalogueKiosk

// The cart as a bottom sheet over a scrim: 70 % of the screen's height, pulled up by its handle to 92 %.
// Each line steps down (at 1 it goes) or up; "Thanh toán" closes the sheet and opens the checkout.
Item {
    id: sheetLayer
    objectName: "catalogueCartSheet"
    required property CatalogueKioskScreenState state
    property real fraction: 0.7

    onVisibleChanged: if (visible) fraction = 0.7

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.scrim
        MouseArea {
            anchors.fill: parent
            onClicked: sheetLayer.state.closeCart()
        }
    }

    Rectangle {
        id: sheet
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: sheetLayer.height * sheetLayer.fraction
        radius: TilloraTheme.dialogRadius
        color: TilloraTheme.surface

        MouseArea {
            anchors.fill: parent
        }

        // The handle and header: a drag up or down sets the height between 70 and 92 %.
        Item {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            height: 64
            DragHandler {
                target: null
                xAxis.enabled: false
                property real startFraction: 0.7
                onActiveChanged: if (active) startFraction = sheetLayer.fraction
                onTranslationChanged: {
                    if (!active || sheetLayer.height <= 0)
                        return
                    const wanted = startFraction - translation.y / sheetLayer.height
                    sheetLayer.fraction = Math.max(0.7, Math.min(0.92, wanted))
                }
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: TilloraTheme.spacingS
                width: 44
                height: 5
                radius: 3
                color: TilloraTheme.cardBorder
            }
            AppText {
                x: TilloraTheme.spacingL
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("Giỏ hàng")
                textStyle: TilloraTheme.TitleLarge
                font.weight: Font.Bold
            }
            AppIconButton {
                objectName: "catalogueCartClose"
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                toolTip: L10n.t("Đóng")
                onClicked: sheetLayer.state.closeCart()
            }
        }

        AppText {
            objectName: "catalogueCartEmpty"
            anchors.centerIn: parent
            visible: sheetLayer.state.cartLines.length === 0
            text: L10n.t("Chưa chọn sản phẩm nào")
            muted: true
        }

        ListView {
            id: lines
            objectName: "catalogueCartLines"
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: footer.top
            anchors.leftMargin: TilloraTheme.spacingL
            anchors.rightMargin: TilloraTheme.spacingL
            clip: true
            spacing: TilloraTheme.spacingS
            model: sheetLayer.state.cartLines
            delegate: Rectangle {
                id: line
                required property var modelData
                required property int index
                objectName: "catalogueCartLine_" + index
                width: lines.width
                height: 64
                radius: TilloraTheme.cardRadius
                color: TilloraTheme.cardColor
                border.width: 1
                border.color: TilloraTheme.cardBorder
                Column {
                    anchors.left: parent.left
                    anchors.leftMargin: TilloraTheme.spacingM
                    anchors.right: stepper.left
                    anchors.verticalCenter: parent.verticalCenter
                    AppText {
                        width: parent.width
                        text: line.modelData.name
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                    AppText {
                        text: line.modelData.priceText
                        muted: true
                    }
                }
                Row {
                    id: stepper
                    anchors.right: parent.right
                    anchors.rightMargin: TilloraTheme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: TilloraTheme.spacingS
                    AppIconButton {
                        objectName: "catalogueCartMinus_" + line.index
                        iconName: "minus"
                        onClicked: sheetLayer.state.stepQty(line.index, -1)
                    }
                    AppText {
                        objectName: "catalogueCartQty_" + line.index
                        anchors.verticalCenter: parent.verticalCenter
                        width: 32
                        horizontalAlignment: Text.AlignHCenter
                        text: line.modelData.qty
                        textStyle: TilloraTheme.TitleMedium
                        font.weight: Font.Bold
                    }
                    AppIconButton {
                        objectName: "catalogueCartPlus_" + line.index
                        iconName: "add"
                        onClicked: sheetLayer.state.stepQty(line.index, 1)
                    }
                }
            }
        }

        Rectangle {
            id: footer
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 88
            color: TilloraTheme.surface
            border.width: 1
            border.color: TilloraTheme.cardBorder
            Column {
                x: TilloraTheme.spacingL
                anchors.verticalCenter: parent.verticalCenter
                AppText {
                    text: L10n.t("Tổng cộng")
                    muted: true
                }
                AppText {
                    objectName: "catalogueCartTotal"
                    text: sheetLayer.state.cartTotalText
                    textStyle: TilloraTheme.TitleLarge
                    font.weight: Font.Bold
                    color: TilloraTheme.primary
                }
            }
            AppButton {
                objectName: "catalogueCartCheckout"
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingL
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("Thanh toán")
                enabled: sheetLayer.state.cartLines.length > 0 && !sheetLayer.state.paying
                onClicked: sheetLayer.state.checkout()
            }
        }
    }
}
