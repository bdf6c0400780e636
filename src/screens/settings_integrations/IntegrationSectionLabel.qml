import QtQuick
import Tillora.Widgets

// The small grey capitals above a block of the detail pane.
AppText {
    font.pixelSize: 11
    font.weight: Font.Black
    font.letterSpacing: 0.5
    muted: true
}
