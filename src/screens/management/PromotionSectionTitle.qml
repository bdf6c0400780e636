import QtQuick
import Tillora.Core

// A heading of the promotion form: small heavy grey capitals.
Text {
    font.family: TilloraTheme.fontFamily
    font.pixelSize: 12
    font.weight: Font.Black
    font.capitalization: Font.AllUppercase
    color: "#677084"
    textFormat: Text.PlainText
    bottomPadding: 10
}
