pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// Text in one of the theme's styles: the body text colour, or the muted grey.
Text {
    property int textStyle: TilloraTheme.BodyMedium
    property bool muted: false

    font.family: TilloraTheme.fontFamily
    font.pixelSize: TilloraTheme.font(textStyle).pixelSize
    font.weight: TilloraTheme.font(textStyle).weight
    color: muted ? TilloraTheme.textMuted : TilloraTheme.text
    textFormat: Text.PlainText
}
