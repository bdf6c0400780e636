pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.PrintTemplates

// The preview pane: the rows on a strip of paper as wide as the template's paper, tokens unfilled.
Rectangle {
    id: pane
    required property PrintTemplateDesignerState state
    color: TilloraTheme.trackFill
    radius: TilloraTheme.cardRadius
    clip: true

    Flickable {
        anchors.fill: parent
        anchors.margins: TilloraTheme.spacingM
        contentHeight: paper.height
        boundsBehavior: Flickable.StopAtBounds
        Rectangle {
            id: paper
            objectName: "printPreviewPaper"
            x: (parent.width - width) / 2
            width: Math.min(parent.width, 300)
            height: lines.implicitHeight + 2 * TilloraTheme.spacingL
            color: TilloraTheme.surface
            Column {
                id: lines
                x: TilloraTheme.spacingL
                y: TilloraTheme.spacingL
                width: paper.width - 2 * TilloraTheme.spacingL
                spacing: TilloraTheme.spacingXs
                Repeater {
                    model: pane.state.rows
                    delegate: AppText {
                        required property var modelData
                        width: lines.width
                        // A rule is one line across the paper, cut at its edge.
                        wrapMode: modelData.type === "line" ? Text.NoWrap : Text.Wrap
                        clip: modelData.type === "line"
                        textFormat: Text.PlainText
                        horizontalAlignment: modelData.align === "center" ? Text.AlignHCenter
                                             : modelData.align === "right" ? Text.AlignRight : Text.AlignLeft
                        font.weight: modelData.bold === true ? Font.Bold : Font.Normal
                        text: modelData.type === "text" ? modelData.text
                              : modelData.type === "line" ? "-".repeat(80)
                              : modelData.type === "qr" ? "[QR] " + modelData.qrText
                              : modelData.type === "barcode" ? "[|||] " + modelData.barcodeText
                              : modelData.type === "image" ? "[" + modelData.label + "]"
                              : "{items}"
                    }
                }
            }
        }
    }
}
