pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SalesHistory

// One bill of the history list: number and total, channel and date, items and methods, badges.
Rectangle {
    id: row
    objectName: "historyRow_" + billId
    // The list model's roles.
    required property int index
    required property string billId
    required property string number
    required property string total
    required property string channel
    required property string dateText
    required property string itemsLine
    required property var badges
    required property bool selected
    signal tapped()

    implicitHeight: column.implicitHeight + 2 * TilloraTheme.spacingM
    radius: TilloraTheme.cardRadius
    color: selected ? Qt.alpha(TilloraTheme.stateTeal, 0.08) : TilloraTheme.surface
    border.width: selected ? 2 : 1
    border.color: selected ? TilloraTheme.stateTeal : TilloraTheme.cardBorder

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.tapped()
    }

    Column {
        id: column
        x: TilloraTheme.spacingM
        y: TilloraTheme.spacingM
        width: row.width - 2 * TilloraTheme.spacingM
        spacing: TilloraTheme.spacingXs

        Item {
            width: parent.width
            height: Math.max(numberText.implicitHeight, totalText.implicitHeight)
            Text {
                id: numberText
                width: parent.width - totalText.implicitWidth - TilloraTheme.spacingS
                text: row.number
                font.family: TilloraTheme.monoFontFamily
                font.pixelSize: TilloraTheme.font(TilloraTheme.TitleSmall).pixelSize
                font.weight: Font.Bold
                color: TilloraTheme.stateTeal
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            AppText {
                id: totalText
                anchors.right: parent.right
                text: row.total
                textStyle: TilloraTheme.TitleSmall
                font.weight: Font.Bold
            }
        }
        Item {
            width: parent.width
            height: Math.max(channelText.implicitHeight, dateLabel.implicitHeight)
            AppText {
                id: channelText
                width: parent.width - dateLabel.implicitWidth - TilloraTheme.spacingS
                text: row.channel
                textStyle: TilloraTheme.BodySmall
                elide: Text.ElideRight
            }
            AppText {
                id: dateLabel
                anchors.right: parent.right
                text: row.dateText
                textStyle: TilloraTheme.BodySmall
                muted: true
            }
        }
        AppText {
            width: parent.width
            text: row.itemsLine
            textStyle: TilloraTheme.BodySmall
            muted: true
            elide: Text.ElideRight
        }
        Flow {
            width: parent.width
            visible: row.badges.length > 0
            spacing: TilloraTheme.spacingXs
            Repeater {
                model: row.badges
                delegate: Badge {
                    required property var modelData
                    text: modelData.text
                    tone: modelData.tone
                }
            }
        }
    }
}
