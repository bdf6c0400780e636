pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// The server's printable receipt as a strip of paper: monospaced, selectable, never wrapped (it
// scrolls sideways instead).
Item {
    id: paper
    property string text

    function escaped(raw: string): string {
        return raw.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
    // One paragraph a line, each of the same whole-pixel height in the mono font: a percentage line
    // height rounds differently from line to line, and <pre> brings its own font.
    function paragraphs(raw: string): string {
        const style = "margin:0; white-space:pre; font-family:'" + TilloraTheme.monoFontFamily
                      + "'; line-height:" + paper.lineHeight + "px"
        return raw.split("\n").map(line => "<p style=\"" + style + "\">" + paper.escaped(line) + "</p>").join("")
    }
    readonly property int lineHeight: Math.round(TilloraTheme.font(TilloraTheme.BodyMedium).pixelSize * 1.45)

    implicitHeight: sheet.height + TilloraTheme.spacingXs

    // A soft shadow under the sheet.
    Rectangle {
        x: sheet.x + 1
        y: sheet.y + 3
        width: sheet.width
        height: sheet.height
        radius: sheet.radius
        color: TilloraTheme.cardShadow
    }
    Rectangle {
        id: sheet
        width: paper.width
        height: body.contentHeight + 2 * TilloraTheme.spacingL
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.surface
        border.width: 1
        border.color: TilloraTheme.cardBorder

        Flickable {
            anchors.fill: parent
            anchors.margins: TilloraTheme.spacingL
            contentWidth: body.contentWidth
            contentHeight: body.contentHeight
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentWidth > width
            clip: true

            TextEdit {
                id: body
                objectName: "receiptPaperText"
                // Rich text only to space the lines evenly; the receipt's own text is escaped.
                text: paper.paragraphs(paper.text)
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.NoWrap
                textFormat: TextEdit.RichText
                font.family: TilloraTheme.monoFontFamily
                font.pixelSize: TilloraTheme.font(TilloraTheme.BodyMedium).pixelSize
                color: TilloraTheme.text
                selectionColor: TilloraTheme.primary
                selectedTextColor: TilloraTheme.onPrimary
            }
        }
    }
}
