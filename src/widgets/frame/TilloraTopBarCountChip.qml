pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// A rounded chip, 26 high, with a short text for a module top bar's action area ("12 BÀN MỞ").
Rectangle {
    id: chip
    property string text

    implicitWidth: label.implicitWidth + 2 * TilloraTheme.spacingM
    implicitHeight: 26
    radius: height / 2
    color: TilloraTheme.primaryContainer
    border.width: 1
    border.color: Qt.alpha(TilloraTheme.primary, 0.35)

    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.labelMedium
        font.weight: Font.Bold
        color: TilloraTheme.primary
        textFormat: Text.PlainText
    }
}
