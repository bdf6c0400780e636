pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// A bullet line of the customer display's guide: a small grey dot and grey text.
Item {
    id: line
    property string text

    implicitHeight: label.implicitHeight
    Rectangle {
        x: 2
        y: (label.font.pixelSize * 1.3 - height) / 2
        width: 6
        height: 6
        radius: 3
        color: TilloraTheme.textMuted
    }
    Text {
        id: label
        x: 16
        width: line.width - 16
        text: line.text
        wrapMode: Text.Wrap
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.bodySmall
        color: TilloraTheme.textMuted
        textFormat: Text.PlainText
    }
}
