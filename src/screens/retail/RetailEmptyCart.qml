import QtQuick
import Tillora.Core
import Tillora.Widgets

// The cart of a tab without lines: the logo (a cart icon when it cannot be loaded), the hint pill
// and "Giỏ hàng đang trống".
Column {
    id: empty
    spacing: TilloraTheme.spacingS
    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 96
        height: 96
        Image {
            id: logo
            anchors.fill: parent
            source: TilloraTheme.logo
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 192
            opacity: 0.85
        }
        AppIcon {
            anchors.centerIn: parent
            visible: logo.status === Image.Error
            name: "cart"
            size: 48
            color: TilloraTheme.textMuted
        }
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: hint.implicitWidth + 2 * TilloraTheme.spacingM
        height: hint.implicitHeight + TilloraTheme.spacingS
        radius: height / 2
        color: TilloraTheme.primaryContainer
        AppText {
            id: hint
            anchors.centerIn: parent
            text: L10n.t("Quét/chạm sản phẩm để bắt đầu")
            textStyle: TilloraTheme.LabelMedium
            color: TilloraTheme.primary
        }
    }
    AppText {
        objectName: "retailCartEmpty"
        anchors.horizontalCenter: parent.horizontalCenter
        text: L10n.t("Giỏ hàng đang trống")
        muted: true
    }
}
