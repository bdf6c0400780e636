pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets.Frame

// A key figure: its label small, grey and in capitals (at most two lines), the value large in
// `accent` (light grey for no data, red or green for bad or good, the text colour otherwise).
FrameCard {
    id: card
    property string label
    property string value
    property color accent: TilloraTheme.text

    implicitWidth: 200
    implicitHeight: column.implicitHeight + 2 * TilloraTheme.spacingL

    Column {
        id: column
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingL
        width: card.width - 2 * TilloraTheme.spacingL
        spacing: 6
        Text {
            objectName: "kpiLabel"
            width: parent.width
            text: card.label
            font.family: TilloraTheme.fontFamily
            font.pixelSize: TilloraTheme.labelSmall
            font.weight: Font.Bold
            font.capitalization: Font.AllUppercase
            color: TilloraTheme.textMuted
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        Text {
            objectName: "kpiValue"
            width: parent.width
            text: card.value
            font.family: TilloraTheme.fontFamily
            font.pixelSize: TilloraTheme.kpiValueSize
            font.weight: Font.ExtraBold
            color: card.accent
            maximumLineCount: 1
            // A figure is never cut: it gets smaller first, and only then elided.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: TilloraTheme.denseTextSize
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
}
