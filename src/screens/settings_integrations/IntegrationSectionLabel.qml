import QtQuick
import Tillora.Core
import Tillora.Widgets

// The small grey capitals above a block of the detail pane.
AppText {
    font.pixelSize: TilloraTheme.labelSmall
    font.weight: Font.Black
    font.letterSpacing: 0.5
    muted: true
}
