pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A choice chip of the strip: the section's label, tinted when it is the current section.
T.AbstractButton {
    id: chip
    property bool current: false

    implicitWidth: label.implicitWidth + 2 * TilloraTheme.spacingL
    implicitHeight: 36
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    background: Rectangle {
        radius: TilloraTheme.buttonRadius
        color: chip.current ? TilloraTheme.primaryContainer
             : chip.down ? TilloraTheme.pressedTint : chip.hovered ? TilloraTheme.hoverTint : TilloraTheme.surface
        border.width: chip.visualFocus ? 2 : 1
        border.color: chip.visualFocus ? TilloraTheme.fieldBorderFocused
                      : chip.current ? TilloraTheme.primary : TilloraTheme.outlinedButtonBorder
    }
    contentItem: Item {}

    AppText {
        id: label
        anchors.centerIn: parent
        text: chip.text
        textStyle: TilloraTheme.LabelLarge
        font.weight: chip.current ? Font.Bold : Font.Normal
        color: chip.current ? TilloraTheme.primary : TilloraTheme.text
    }
}
