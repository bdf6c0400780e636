pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// One conversation in the inbox: the channel's icon on a pale round of its colour, the customer's
// name (bold while unread) with the time of the last message, the last message on one line, and the
// count of unread messages in red. A press opens the conversation.
Item {
    id: row
    required property string conversationId
    required property string name
    required property bool bold
    required property string lastMessage
    required property string timeText
    required property int unreadCount
    required property color providerColor
    required property string providerIcon
    property bool selected: false
    signal opened()

    objectName: "chatRow_" + conversationId
    implicitHeight: 68

    MouseArea {
        id: press
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.opened()
    }

    Rectangle {
        anchors.fill: parent
        color: row.selected
               ? Qt.rgba(OnlineVocabulary.accent.r, OnlineVocabulary.accent.g, OnlineVocabulary.accent.b, 0.10)
               : (press.containsMouse ? TilloraTheme.hoverTint : "transparent")
        Rectangle {
            anchors.bottom: parent.bottom
            x: TilloraTheme.spacingM
            width: parent.width - 2 * TilloraTheme.spacingM
            height: 1
            color: TilloraTheme.cardBorder
        }
    }

    Item {
        anchors.fill: parent
        Rectangle {
            id: avatar
            x: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: Qt.rgba(row.providerColor.r, row.providerColor.g, row.providerColor.b, 0.12)
            OnlineIcon {
                anchors.centerIn: parent
                name: row.providerIcon
                size: 20
                color: row.providerColor
            }
        }
        Column {
            anchors.left: avatar.right
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.right: badge.visible ? badge.left : parent.right
            anchors.rightMargin: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Item {
                width: parent.width
                height: nameText.implicitHeight
                AppText {
                    id: nameText
                    objectName: "chatRowName"
                    width: parent.width - time.width - TilloraTheme.spacingS
                    text: row.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.weight: row.bold ? Font.Bold : Font.Normal
                }
                AppText {
                    id: time
                    anchors.right: parent.right
                    text: row.timeText
                    muted: true
                    font.pixelSize: TilloraTheme.captionTextSize
                }
            }
            AppText {
                objectName: "chatRowLastMessage"
                width: parent.width
                text: row.lastMessage
                elide: Text.ElideRight
                maximumLineCount: 1
                wrapMode: Text.NoWrap
                color: row.bold ? TilloraTheme.text : TilloraTheme.textMuted
                font.pixelSize: TilloraTheme.denseTextSize
            }
        }
        Rectangle {
            id: badge
            objectName: "chatRowUnread"
            visible: row.unreadCount > 0
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(20, count.implicitWidth + 10)
            height: 20
            radius: 10
            color: TilloraTheme.error
            AppText {
                id: count
                anchors.centerIn: parent
                text: String(row.unreadCount)
                color: TilloraTheme.onPrimary
                font.pixelSize: TilloraTheme.captionTextSize
                font.weight: Font.Bold
            }
        }
    }
}
