import QtQuick
import Tillora.Core

// A heading of the promotion form: small heavy grey capitals.
Text {
    font.family: TilloraTheme.fontFamily
    font.pixelSize: TilloraTheme.labelMedium
    font.weight: Font.Black
    font.capitalization: Font.AllUppercase
    color: TilloraTheme.textMuted
    textFormat: Text.PlainText
    bottomPadding: 10
}
