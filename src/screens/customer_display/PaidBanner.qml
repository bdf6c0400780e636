pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CustomerDisplay

// Paid: a large green check, "ĐÃ THANH TOÁN" and the thanks with the total, centred, no advertisements.
Rectangle {
    id: banner
    required property CustomerDisplayScreenState state
    property real unit: 1
    color: TilloraTheme.pageBackground

    Column {
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: TilloraTheme.spacingXl * banner.unit

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 160 * banner.unit
            height: width
            radius: width / 2
            color: TilloraTheme.success
            AppIcon {
                anchors.centerIn: parent
                name: "check"
                size: parent.width * 0.7
                color: TilloraTheme.surface
            }
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("ĐÃ THANH TOÁN")
            font.pixelSize: Math.round(TilloraTheme.font(TilloraTheme.DisplaySmall).pixelSize * banner.unit)
            font.weight: Font.Black
            color: TilloraTheme.success
        }
        AppText {
            objectName: "paidThanks"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: banner.state.thanksText
            font.pixelSize: Math.round(TilloraTheme.font(TilloraTheme.TitleLarge).pixelSize * banner.unit)
        }
    }
}
