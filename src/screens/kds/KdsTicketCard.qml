pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// One ticket: order and table, the timer (red when late), quantity and dish, the cancelled badge,
// options and note, the service-level line with its bar, and the one button that moves it on.
// Every colour that carries the ticket's state comes with the ticket.
Rectangle {
    id: card
    property string ticketId
    property string orderLabel
    property string tableLabel
    property string tableZone
    property string tableCode
    property string qtyText
    property string name
    property bool cancelled
    property string modsText
    property string note
    property string slaText
    property string timerText
    property bool late
    property real progress
    property color progressColor
    property color borderColor
    property real borderWidth: 1
    property color cardColor
    property string action
    property string actionLabel
    property color actionColor
    property color actionTextColor
    property int index: -1
    signal acted(string ticketId, string action)

    radius: TilloraTheme.cardRadius
    color: card.cardColor
    border.color: card.borderColor
    border.width: card.borderWidth

    // What does not fit above the footer is cut off rather than drawn under it.
    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: footer.top
        anchors.margins: TilloraTheme.spacingM
        anchors.bottomMargin: 6
        clip: true

    Column {
        id: top
        width: parent.width
        spacing: 6

        Item {
            width: parent.width
            height: Math.max(orderText.implicitHeight, timer.implicitHeight)
            Text {
                id: orderText
                objectName: "ticketOrder_" + card.index
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: card.orderLabel
                font.family: TilloraTheme.monoFontFamily
                font.pixelSize: TilloraTheme.labelLarge
                font.weight: Font.Bold
                color: TilloraTheme.text
                textFormat: Text.PlainText
            }
            // The table's code always shows; the zone before it gives way when the card is narrow.
            Item {
                objectName: "ticketTable_" + card.index
                readonly property string text: card.tableLabel
                anchors.left: orderText.right
                anchors.leftMargin: TilloraTheme.spacingS
                anchors.right: timer.left
                anchors.rightMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                height: tableCodeText.implicitHeight
                Text {
                    id: tableZoneText
                    objectName: "ticketTableZone_" + card.index
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, Math.min(implicitWidth, parent.width - tableCodeText.width))
                    visible: text !== "" && width > 0
                    text: card.tableZone
                    font.family: TilloraTheme.monoFontFamily
                    font.pixelSize: TilloraTheme.labelMedium
                    color: TilloraTheme.textMuted
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
                Text {
                    id: tableCodeText
                    objectName: "ticketTableCode_" + card.index
                    anchors.left: tableZoneText.visible ? tableZoneText.right : parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width)
                    text: card.tableCode
                    font.family: TilloraTheme.monoFontFamily
                    font.pixelSize: TilloraTheme.labelMedium
                    font.weight: Font.Bold
                    color: TilloraTheme.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
            }
            Text {
                id: timer
                objectName: "ticketTimer_" + card.index
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: card.timerText
                font.family: TilloraTheme.monoFontFamily
                font.pixelSize: TilloraTheme.titleMedium
                font.weight: Font.Bold
                color: card.late ? TilloraTheme.error : TilloraTheme.text
                textFormat: Text.PlainText
            }
        }

        Row {
            width: parent.width
            Text {
                id: qty
                text: card.qtyText
                font.family: TilloraTheme.monoFontFamily
                font.pixelSize: TilloraTheme.titleMedium
                font.weight: Font.Bold
                color: TilloraTheme.text
                textFormat: Text.PlainText
            }
            Text {
                objectName: "ticketName_" + card.index
                width: parent.width - qty.width
                text: card.name
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.titleMedium
                font.weight: Font.Bold
                color: TilloraTheme.text
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }

        Rectangle {
            objectName: "ticketCancelled_" + card.index
            visible: card.cancelled
            width: cancelledText.implicitWidth + 16
            height: cancelledText.implicitHeight + 6
            radius: 6
            color: TilloraTheme.error
            Text {
                id: cancelledText
                anchors.centerIn: parent
                text: L10n.t("MÓN ĐÃ HỦY")
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.labelMedium
                font.weight: Font.Bold
                color: TilloraTheme.onPrimary
                textFormat: Text.PlainText
            }
        }

        Text {
            objectName: "ticketMods_" + card.index
            visible: card.modsText !== ""
            width: parent.width
            text: card.modsText
            font.family: TilloraTheme.fontFamily
            font.pixelSize: TilloraTheme.bodySmall
            color: TilloraTheme.textMuted
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
        }

        Rectangle {
            objectName: "ticketNote_" + card.index
            visible: card.note !== ""
            width: parent.width
            height: noteText.implicitHeight + 8
            radius: 6
            color: TilloraTheme.surface
            border.color: TilloraTheme.stateAmber
            border.width: 1.5
            Text {
                id: noteText
                x: 8
                y: 4
                width: parent.width - 16
                text: card.note
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.bodySmall
                color: TilloraTheme.amberText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
    }

    }

    Column {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: TilloraTheme.spacingM
        spacing: 8

        Row {
            width: parent.width
            spacing: TilloraTheme.spacingS
            Text {
                id: sla
                anchors.verticalCenter: parent.verticalCenter
                text: card.slaText
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.labelMedium
                color: TilloraTheme.textMuted
                textFormat: Text.PlainText
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - sla.width - parent.spacing
                height: 6
                radius: 3
                color: TilloraTheme.trackFill
                Rectangle {
                    objectName: "ticketBar_" + card.index
                    width: parent.width * Math.max(0, Math.min(1, card.progress))
                    height: parent.height
                    radius: 3
                    color: card.progressColor
                }
            }
        }

        T.Button {
            id: actionButton
            objectName: "ticketAction_" + card.index
            visible: card.action !== ""
            width: parent.width
            implicitHeight: TilloraTheme.touchTarget
            text: card.actionLabel
            hoverEnabled: true
            onClicked: card.acted(card.ticketId, card.action)
            background: Rectangle {
                radius: TilloraTheme.buttonRadius
                color: actionButton.down ? Qt.darker(card.actionColor, 1.12) : card.actionColor
            }
            contentItem: Text {
                text: actionButton.text
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.buttonTextSize
                font.weight: TilloraTheme.buttonTextWeight
                color: card.actionTextColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
            }
        }
    }
}
