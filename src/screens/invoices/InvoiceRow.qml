pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One bill of the list as a white card: "Bill" and its code, the invoice number, the status chip and
// the return badge; the customer, tax code and time below; the total and a chevron on the right.
Rectangle {
    id: row
    property string billText
    property string invoiceText
    property string statusLabel
    property string statusTone
    property string returnBadge
    property string subtitle
    property string totalText
    property bool expanded
    signal tapped()

    readonly property color toneColour: statusTone === "red" ? TilloraTheme.stateRed
                                        : statusTone === "green" ? TilloraTheme.success : TilloraTheme.amberText

    implicitHeight: content.implicitHeight + 2 * TilloraTheme.spacingM
    color: TilloraTheme.surface
    radius: TilloraTheme.cardRadius
    border.width: 1
    border.color: row.expanded ? TilloraTheme.primary : TilloraTheme.cardBorder

    Column {
        id: content
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingM
        width: row.width - 2 * TilloraTheme.spacingL - right.width - TilloraTheme.spacingM
        spacing: TilloraTheme.spacingXs
        Flow {
            width: parent.width
            spacing: TilloraTheme.spacingS
            AppText {
                objectName: "billText"
                text: row.billText
                font.family: TilloraTheme.monoFontFamily
                font.weight: Font.Bold
                color: TilloraTheme.primary
            }
            AppText {
                objectName: "invoiceText"
                text: row.invoiceText
                muted: true
            }
            Rectangle {
                objectName: "statusChip"
                width: statusText.implicitWidth + 2 * TilloraTheme.spacingS
                height: statusText.implicitHeight + 4
                radius: height / 2
                color: Qt.rgba(row.toneColour.r, row.toneColour.g, row.toneColour.b, 0.12)
                AppText {
                    id: statusText
                    anchors.centerIn: parent
                    text: row.statusLabel
                    textStyle: TilloraTheme.LabelMedium
                    color: row.toneColour
                }
            }
            ReturnBadge {
                visible: row.returnBadge !== ""
                text: row.returnBadge
            }
        }
        AppText {
            objectName: "subtitle"
            width: parent.width
            visible: text !== ""
            text: row.subtitle
            muted: true
            textStyle: TilloraTheme.BodySmall
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    Row {
        id: right
        anchors.right: parent.right
        anchors.rightMargin: TilloraTheme.spacingL
        anchors.verticalCenter: parent.verticalCenter
        spacing: TilloraTheme.spacingS
        AppText {
            objectName: "totalText"
            anchors.verticalCenter: parent.verticalCenter
            text: row.totalText
            font.weight: Font.Bold
        }
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: row.expanded ? "collapse" : "expand"
            size: 20
            color: TilloraTheme.textMuted
        }
    }
    TapHandler { onTapped: row.tapped() }
}
