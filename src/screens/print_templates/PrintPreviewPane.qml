pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.PrintTemplates

// The live preview: the rows on simulated paper as wide as the template's paper (mm x 3.6 within
// 200..440 pixels), tokens replaced by sample data, fixed-width lines at 40 or 32 characters, the
// QR code and barcode drawn by the real encoders. For bills, the 58 / 80 mm switch sets the paper.
Rectangle {
    id: pane
    required property PrintTemplateDesignerState state
    color: TilloraTheme.trackFill
    radius: TilloraTheme.cardRadius
    clip: true

    Item {
        id: header
        x: TilloraTheme.spacingM
        y: TilloraTheme.spacingS
        width: pane.width - 2 * TilloraTheme.spacingM
        height: Math.max(TilloraTheme.iconButtonSize, title.implicitHeight)
        AppIcon {
            id: headerIcon
            anchors.verticalCenter: parent.verticalCenter
            name: "receipt"
            color: TilloraTheme.textMuted
        }
        AppText {
            id: title
            anchors.verticalCenter: parent.verticalCenter
            x: headerIcon.width + TilloraTheme.spacingS
            width: widthToggle.x - x - TilloraTheme.spacingS
            text: L10n.t("Xem trước trực tiếp")
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Row {
            id: widthToggle
            objectName: "printWidthToggle"
            visible: pane.state.kind === "bill"
            anchors.verticalCenter: parent.verticalCenter
            x: parent.width - (visible ? width : 0)
            spacing: TilloraTheme.spacingXs
            PrintSegCell {
                objectName: "printWidth58"
                text: "58mm"
                selected: pane.state.narrowPaper
                onClicked: pane.state.applyPaper("K57")
            }
            PrintSegCell {
                objectName: "printWidth80"
                text: "80mm"
                selected: !pane.state.narrowPaper
                onClicked: pane.state.applyPaper("K80")
            }
        }
    }

    Flickable {
        id: scroller
        x: 12
        y: header.y + header.height + TilloraTheme.spacingS
        width: pane.width - 24
        height: pane.height - y - 16
        contentWidth: Math.max(width, paper.width)
        contentHeight: paper.height + 4
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Rectangle {
            id: paper
            objectName: "printPreviewPaper"
            readonly property real drawWidth: pane.state.previewWidth
            x: Math.max(0, (scroller.width - width) / 2)
            width: drawWidth + 34
            height: lines.implicitHeight + 36
            color: TilloraTheme.surface
            border.width: 1
            border.color: TilloraTheme.cardBorder

            Column {
                id: lines
                objectName: "printPreviewLines"
                x: 17
                y: 18
                width: paper.drawWidth
                Repeater {
                    model: pane.state.previewItems
                    delegate: Column {
                        id: piece
                        required property var modelData
                        required property int index
                        width: lines.width
                        Item {
                            visible: piece.modelData.type === "text"
                            objectName: "printPreviewText_" + piece.index
                            readonly property string text: piece.modelData.text
                            readonly property bool mono: piece.modelData.mono
                            width: lines.width
                            height: shown.height * shown.scale + 3
                            clip: !mono
                            AppText {
                                id: shown
                                y: 1.5
                                text: piece.modelData.text
                                textFormat: Text.PlainText
                                font.family: piece.modelData.mono ? TilloraTheme.monoFontFamily : TilloraTheme.fontFamily
                                font.pixelSize: TilloraTheme.font(TilloraTheme.BodySmall).pixelSize
                                font.weight: piece.modelData.bold ? Font.ExtraBold : Font.Medium
                                lineHeight: 1.36
                                color: piece.modelData.color
                                // Normal text wraps in the paper; a fixed-width line stays one line and
                                // shrinks as a whole when wider than the paper.
                                wrapMode: piece.modelData.mono ? Text.NoWrap : Text.Wrap
                                width: piece.modelData.mono ? implicitWidth : lines.width
                                horizontalAlignment: piece.modelData.align === "center" ? Text.AlignHCenter
                                                     : piece.modelData.align === "right" ? Text.AlignRight : Text.AlignLeft
                                scale: piece.modelData.mono && implicitWidth > lines.width ? lines.width / implicitWidth : 1
                                transformOrigin: piece.modelData.align === "center" ? Item.Top
                                                 : piece.modelData.align === "right" ? Item.TopRight : Item.TopLeft
                                x: !piece.modelData.mono ? 0
                                   : piece.modelData.align === "center" ? (lines.width - width) / 2
                                   : piece.modelData.align === "right" ? lines.width - width : 0
                            }
                        }
                        Item {
                            visible: piece.modelData.type === "line"
                            objectName: "printPreviewLine_" + piece.index
                            width: lines.width
                            height: 11
                            Repeater {
                                model: Math.ceil(lines.width / 7)
                                delegate: Rectangle {
                                    required property int index
                                    x: index * 7
                                    y: 5
                                    width: Math.min(4, lines.width - x)
                                    height: 1
                                    color: TilloraTheme.textMuted
                                    opacity: 0.6
                                }
                            }
                        }
                        Item {
                            visible: piece.modelData.type === "image"
                            width: lines.width
                            height: piece.modelData.height + 12
                            Image {
                                y: 6
                                height: piece.modelData.height
                                width: implicitHeight > 0 ? implicitWidth * height / implicitHeight : 0
                                x: (lines.width - width) / 2
                                fillMode: Image.PreserveAspectFit
                                source: piece.modelData.src
                            }
                        }
                        Item {
                            visible: piece.modelData.type === "logo"
                            width: lines.width
                            height: frame.height + 12
                            Rectangle {
                                id: frame
                                y: 6
                                x: (lines.width - width) / 2
                                width: logoText.implicitWidth + 36
                                height: logoText.implicitHeight + 24
                                radius: 6
                                color: "transparent"
                                border.width: 1
                                border.color: TilloraTheme.cardBorder
                                AppText {
                                    id: logoText
                                    anchors.centerIn: parent
                                    text: piece.modelData.label
                                    font.weight: Font.Bold
                                    textStyle: TilloraTheme.BodySmall
                                    muted: true
                                }
                            }
                        }
                        Item {
                            visible: piece.modelData.type === "qr"
                            width: lines.width
                            height: 8 + 98 + (caption.visible ? 4 + caption.height : 0) + 8
                            PrintCodeItem {
                                objectName: "printPreviewQr_" + piece.index
                                symbology: "qr"
                                text: piece.modelData.data
                                y: 8
                                x: (lines.width - 98) / 2
                                width: 98
                                height: 98
                            }
                            AppText {
                                id: caption
                                visible: piece.modelData.caption !== ""
                                y: 8 + 98 + 4
                                width: lines.width
                                text: piece.modelData.caption
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                textStyle: TilloraTheme.BodySmall
                                color: piece.modelData.color
                            }
                        }
                        Item {
                            visible: piece.modelData.type === "barcode"
                            width: lines.width
                            height: 46 + 16
                            PrintCodeItem {
                                objectName: "printPreviewBarcode_" + piece.index
                                symbology: "barcode"
                                text: piece.modelData.data
                                y: 8
                                width: lines.width
                                height: 46
                            }
                        }

                    }
                }
            }
        }
    }
}
