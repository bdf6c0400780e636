import QtQuick
import Tillora.Core
import Tillora.Widgets

// One chip of the cart footer's row (customer, voucher, discount, note): an icon and the value, in
// green when set; a tap opens its editor. Drawn 32 high, it takes a finger's 44 around it.
Rectangle {
    id: chip
    property string iconName
    property string text
    property bool accent: false
    property string valueName
    property real maximumWidth: 10000
    signal tapped()

    implicitWidth: Math.min(maximumWidth, icon.width + row.spacing + label.implicitWidth + 2 * TilloraTheme.spacingS)
    implicitHeight: 32
    radius: height / 2
    color: tap.pressed ? TilloraTheme.pressedTint
                       : accent ? Qt.tint(TilloraTheme.surface, Qt.alpha(TilloraTheme.success, 0.10)) : TilloraTheme.surface
    border.width: 1
    border.color: accent ? TilloraTheme.success : TilloraTheme.cardBorder

    Row {
        id: row
        x: TilloraTheme.spacingS
        anchors.verticalCenter: parent.verticalCenter
        spacing: TilloraTheme.spacingXs
        AppIcon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            name: chip.iconName
            size: 16
            color: chip.accent ? TilloraTheme.success : TilloraTheme.textMuted
        }
        AppText {
            id: label
            objectName: chip.valueName
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, chip.width - 2 * TilloraTheme.spacingS - icon.width - row.spacing)
            text: chip.text
            textStyle: TilloraTheme.LabelMedium
            color: chip.accent ? TilloraTheme.success : TilloraTheme.text
            font.weight: chip.accent ? Font.DemiBold : Font.Normal
            elide: Text.ElideRight
        }
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        anchors.topMargin: (chip.height - TilloraTheme.touchTarget) / 2
        anchors.bottomMargin: anchors.topMargin
        hoverEnabled: true
        onClicked: chip.tapped()
    }
}
