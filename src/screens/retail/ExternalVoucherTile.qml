pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One order voucher: its name, its minimum bill, and at the right the discount it would give on this
// subtotal (else its value). The selected one wears the accent colour.
Rectangle {
    id: tile
    property string name
    property string minText
    property string amountText
    property bool selected: false
    signal tapped()

    implicitHeight: Math.max(TilloraTheme.buttonMinHeight, texts.implicitHeight + 2 * TilloraTheme.spacingS)
    radius: TilloraTheme.buttonRadius
    color: tile.selected ? Qt.alpha(TilloraTheme.primary, 0.08)
           : tap.pressed ? TilloraTheme.pressedTint : tap.containsMouse ? TilloraTheme.hoverTint : TilloraTheme.surface
    border.width: tile.selected ? 2 : 1
    border.color: tile.selected ? TilloraTheme.primary : TilloraTheme.cardBorder

    AppIcon {
        id: icon
        x: TilloraTheme.spacingM
        anchors.verticalCenter: parent.verticalCenter
        name: "ticket"
        color: tile.selected ? TilloraTheme.primary : TilloraTheme.textMuted
    }
    Column {
        id: texts
        anchors.left: icon.right
        anchors.leftMargin: TilloraTheme.spacingM
        anchors.right: amount.left
        anchors.rightMargin: TilloraTheme.spacingM
        anchors.verticalCenter: parent.verticalCenter
        AppText {
            width: parent.width
            text: tile.name
            textStyle: TilloraTheme.BodyLarge
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        AppText {
            width: parent.width
            text: tile.minText
            textStyle: TilloraTheme.LabelMedium
            muted: true
            elide: Text.ElideRight
        }
    }
    AppText {
        id: amount
        objectName: "tileAmount"
        anchors.right: parent.right
        anchors.rightMargin: TilloraTheme.spacingM
        anchors.verticalCenter: parent.verticalCenter
        text: tile.amountText
        textStyle: TilloraTheme.LabelLarge
        font.weight: Font.Bold
        color: TilloraTheme.success
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        hoverEnabled: true
        onClicked: tile.tapped()
    }
}
