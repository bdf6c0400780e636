pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SalesHistory

// The receipt as a sales invoice created from a cash register, built from the receipt's data: the
// seller, the title, the bill's facts, the lines, the totals, the tax authority's code and the footer.
Rectangle {
    id: sheet
    objectName: "receiptCard"
    property var card: ({})
    readonly property var lines: sheet.card.lines || []
    readonly property var metas: sheet.card.metas || []
    readonly property var totals: sheet.card.totals || []

    implicitHeight: column.implicitHeight + 2 * TilloraTheme.spacingXl
    radius: TilloraTheme.cardRadius
    color: TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder

    Column {
        id: column
        x: TilloraTheme.spacingXl
        y: TilloraTheme.spacingXl
        width: sheet.width - 2 * TilloraTheme.spacingXl
        spacing: TilloraTheme.spacingM

        Column {
            width: parent.width
            spacing: TilloraTheme.spacingXs
            AppText {
                objectName: "sellerName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: sheet.card.sellerName || ""
                textStyle: TilloraTheme.TitleMedium
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            AppText {
                width: parent.width
                visible: text !== ""
                horizontalAlignment: Text.AlignHCenter
                text: sheet.card.sellerAddress || ""
                textStyle: TilloraTheme.BodySmall
                wrapMode: Text.Wrap
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: sheet.card.sellerContact || ""
                textStyle: TilloraTheme.BodySmall
                muted: true
                wrapMode: Text.Wrap
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
        Column {
            width: parent.width
            spacing: TilloraTheme.spacingXs
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: L10n.t("HÓA ĐƠN BÁN HÀNG")
                textStyle: TilloraTheme.HeadlineSmall
                font.weight: Font.Bold
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: L10n.t("(Khởi tạo từ máy tính tiền)")
                textStyle: TilloraTheme.BodySmall
                muted: true
            }
        }
        Flow {
            width: parent.width
            spacing: TilloraTheme.spacingM
            Repeater {
                model: sheet.metas
                delegate: Column {
                    id: meta
                    required property var modelData
                    width: 180
                    spacing: 2
                    AppText {
                        width: parent.width
                        text: meta.modelData.label
                        textStyle: TilloraTheme.LabelSmall
                        muted: true
                        elide: Text.ElideRight
                    }
                    AppText {
                        width: parent.width
                        text: meta.modelData.value
                        textStyle: TilloraTheme.BodyMedium
                        font.weight: Font.Bold
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }
        }

        // The lines.
        AppText {
            width: parent.width
            visible: sheet.lines.length === 0
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("Không có món")
            muted: true
        }
        Column {
            id: lineList
            width: parent.width
            visible: sheet.lines.length > 0
            spacing: TilloraTheme.spacingS
            Item {
                width: parent.width
                height: headName.implicitHeight
                AppText {
                    width: 36
                    text: "STT"
                    textStyle: TilloraTheme.LabelMedium
                    muted: true
                }
                AppText {
                    id: headName
                    x: 44
                    text: L10n.t("Mặt hàng")
                    textStyle: TilloraTheme.LabelMedium
                    muted: true
                }
                AppText {
                    anchors.right: parent.right
                    text: L10n.t("Thành tiền")
                    textStyle: TilloraTheme.LabelMedium
                    muted: true
                }
            }
            Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
            Repeater {
                model: sheet.lines
                delegate: Item {
                    id: line
                    required property var modelData
                    required property int index
                    objectName: "receiptLine_" + index
                    width: lineList.width
                    height: Math.max(lineBody.implicitHeight, amount.implicitHeight)
                    AppText {
                        objectName: "receiptLineNumber_" + line.index
                        width: 36
                        text: line.modelData.number
                        textStyle: TilloraTheme.BodySmall
                        muted: true
                    }
                    Column {
                        id: lineBody
                        x: 44
                        width: parent.width - x - amount.implicitWidth - TilloraTheme.spacingM
                        spacing: 2
                        AppText {
                            width: parent.width
                            text: line.modelData.name
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            width: parent.width
                            visible: line.modelData.mods !== ""
                            text: "+ " + line.modelData.mods
                            textStyle: TilloraTheme.BodySmall
                            muted: true
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            width: parent.width
                            visible: line.modelData.promo !== ""
                            text: "KM: " + line.modelData.promo
                            textStyle: TilloraTheme.BodySmall
                            font.italic: true
                            color: TilloraTheme.stateTeal
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            text: line.modelData.qtyPrice
                            textStyle: TilloraTheme.BodySmall
                            muted: true
                        }
                    }
                    AppText {
                        id: amount
                        anchors.right: parent.right
                        text: line.modelData.amount
                        font.weight: Font.Bold
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
        Column {
            id: totalList
            width: parent.width
            spacing: TilloraTheme.spacingXs
            Repeater {
                model: sheet.totals
                delegate: Item {
                    id: total
                    required property var modelData
                    readonly property bool grand: modelData.kind === "grand"
                    readonly property bool words: modelData.kind === "words"
                    width: totalList.width
                    height: Math.max(totalLabel.implicitHeight, totalValue.implicitHeight)
                            + (modelData.kind === "gap" ? TilloraTheme.spacingM : 0)
                    AppText {
                        id: totalLabel
                        anchors.bottom: parent.bottom
                        width: total.words ? parent.width : parent.width - totalValue.implicitWidth - TilloraTheme.spacingM
                        text: total.modelData.label
                        textStyle: total.grand ? TilloraTheme.TitleSmall : TilloraTheme.BodyMedium
                        font.weight: total.grand ? Font.Bold : Font.Normal
                        font.italic: total.words
                        muted: total.words
                        wrapMode: Text.Wrap
                    }
                    AppText {
                        id: totalValue
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        visible: !total.words
                        text: total.modelData.value
                        textStyle: total.grand ? TilloraTheme.TitleLarge : TilloraTheme.BodyMedium
                        font.weight: total.grand ? Font.Bold : Font.Medium
                        color: total.grand ? TilloraTheme.stateTeal : TilloraTheme.text
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            visible: (sheet.card.taxCode || "") !== ""
            color: TilloraTheme.cardBorder
        }
        Text {
            objectName: "taxAuthorityCode"
            width: parent.width
            visible: text !== ""
            horizontalAlignment: Text.AlignHCenter
            text: sheet.card.taxCode || ""
            font.family: TilloraTheme.monoFontFamily
            font.pixelSize: TilloraTheme.font(TilloraTheme.BodyMedium).pixelSize
            font.weight: Font.Bold
            color: TilloraTheme.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("HÓA ĐƠN ĐIỆN TỬ KHỞI TẠO TỪ MÁY TÍNH TIỀN\nCẢM ƠN QUÝ KHÁCH - HẸN GẶP LẠI!")
            textStyle: TilloraTheme.LabelMedium
            muted: true
            wrapMode: Text.Wrap
        }
    }
}
