pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// The small caption above a card terminal field: upper case, grey, bold, slightly spaced.
Text {
    font.family: TilloraTheme.fontFamily
    font.pixelSize: TilloraTheme.labelSmall
    font.weight: Font.Bold
    font.letterSpacing: 0.6
    color: TilloraTheme.textMuted
    elide: Text.ElideRight
    textFormat: Text.PlainText
}
