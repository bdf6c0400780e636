pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A chip of the picker: filled with the accent colour and white text when selected, light grey with
// dark text otherwise; an optional leading icon.
T.AbstractButton {
    id: chip
    property bool selected: false
    property string iconName

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: TilloraTheme.touchTarget // a finger, not the theme's small chip
    leftPadding: TilloraTheme.spacingM
    rightPadding: TilloraTheme.spacingM
    hoverEnabled: true

    background: Rectangle {
        radius: height / 2
        color: chip.selected ? TilloraTheme.primary : TilloraTheme.fieldFill
        border.width: chip.selected ? 0 : 1
        border.color: TilloraTheme.cardBorder
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: chip.pressed ? TilloraTheme.pressedTint : chip.hovered ? TilloraTheme.hoverTint : "transparent"
        }
    }

    contentItem: Row {
        spacing: TilloraTheme.spacingXs
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.iconName !== ""
            name: chip.iconName
            size: 16
            color: chip.selected ? TilloraTheme.onPrimary : TilloraTheme.primary
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textStyle: TilloraTheme.LabelLarge
            color: chip.selected ? TilloraTheme.onPrimary : TilloraTheme.text
        }
    }
}
