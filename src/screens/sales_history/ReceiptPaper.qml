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
                // Rich text only to space the lines (1.45); the receipt's own text is escaped.
                text: "<pre style=\"line-height:145%; margin:0\">" + paper.escaped(paper.text) + "</pre>"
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
