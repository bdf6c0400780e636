pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// The open conversation: the header (back arrow when narrow, channel, name, status, the menu), the
// messages from the top (the store's on the right in the brand colour), and the composer, which says
// why nothing can be sent from here.
Item {
    id: thread
    required property OnlineChatSectionState state
    property bool showBack: false
    property real bubbleMaxWidth: 400

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    OnlineEmpty {
        objectName: "chatNoSelection"
        anchors.centerIn: parent
        visible: thread.state.threadView === "none"
        icon: "chatBubble"
        text: L10n.t("Chọn một hội thoại để bắt đầu")
    }
    AppSpinner {
        objectName: "chatThreadSpinner"
        anchors.centerIn: parent
        visible: thread.state.threadView === "loading"
    }

    Item {
        id: shown
        anchors.fill: parent
        visible: thread.state.threadView === "shown"

        Rectangle {
            id: header
            width: parent.width
            height: 56
            color: TilloraTheme.surface

            Row {
                x: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - menuButton.width - 2 * TilloraTheme.spacingS
                spacing: TilloraTheme.spacingS

                AppIconButton {
                    objectName: "chatBackButton"
                    visible: thread.showBack
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "back"
                    toolTip: L10n.t("Quay lại")
                    onClicked: thread.state.back()
                }
                ProviderBadge {
                    anchors.verticalCenter: parent.verticalCenter
                    provider: thread.state.provider
                }
                AppText {
                    id: headerName
                    objectName: "chatThreadName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, Math.max(40, parent.width - x - pill.width - parent.spacing))
                    text: thread.state.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.weight: Font.Bold
                }
                OnlinePill {
                    id: pill
                    objectName: "chatStatusPill"
                    anchors.verticalCenter: parent.verticalCenter
                    label: thread.state.statusLabel
                    color: thread.state.statusColor
                }
            }

            T.AbstractButton {
                id: menuButton
                objectName: "chatMenuButton"
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: TilloraTheme.touchTarget
                implicitHeight: TilloraTheme.touchTarget
                enabled: !thread.state.updating
                hoverEnabled: true
                opacity: enabled ? 1 : TilloraTheme.disabledOpacity
                onClicked: menu.open()
                background: Rectangle {
                    radius: width / 2
                    color: menuButton.hovered ? TilloraTheme.hoverTint : "transparent"
                }
                contentItem: AppText {
                    text: "⋮"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: TilloraTheme.sheetTitleSize
                    font.weight: Font.Bold
                }

                OnlineChatMenu {
                    id: menu
                    y: menuButton.height
                    x: menuButton.width - width
                    onChosen: (choice) => thread.state.chooseMenu(choice)
                }
            }

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: TilloraTheme.cardBorder
            }
        }

        ListView {
            id: messageList
            objectName: "chatMessageList"
            anchors.top: header.bottom
            anchors.bottom: composer.top
            width: parent.width
            clip: true
            spacing: TilloraTheme.spacingS
            topMargin: TilloraTheme.spacingM
            bottomMargin: TilloraTheme.spacingM
            boundsBehavior: Flickable.StopAtBounds
            model: thread.state.messages
            delegate: Item {
                id: message
                required property bool outbound
                required property string body
                required property string timeText
                width: messageList.width
                height: bubble.height

                Rectangle {
                    id: bubble
                    objectName: message.outbound ? "chatBubbleOut" : "chatBubbleIn"
                    readonly property real widest: Math.min(thread.bubbleMaxWidth, message.width - 2 * TilloraTheme.spacingM)
                    x: message.outbound ? message.width - width - TilloraTheme.spacingM : TilloraTheme.spacingM
                    width: Math.min(widest, Math.max(natural.implicitWidth, timeLabel.implicitWidth) + 24)
                    height: column.height + 16
                    radius: 12
                    color: message.outbound ? OnlineVocabulary.accent : TilloraTheme.trackFill

                    // The body on one line, unwrapped: how wide the bubble would like to be.
                    AppText {
                        id: natural
                        visible: false
                        text: message.body
                    }
                    Column {
                        id: column
                        x: 12
                        y: 8
                        width: bubble.width - 24
                        spacing: 2
                        AppText {
                            id: bodyText
                            width: parent.width
                            text: message.body
                            wrapMode: Text.Wrap
                            color: message.outbound ? TilloraTheme.onPrimary : TilloraTheme.text
                        }
                        AppText {
                            id: timeLabel
                            visible: message.timeText !== ""
                            anchors.right: parent.right
                            text: message.timeText
                            font.pixelSize: TilloraTheme.captionTextSize
                            color: message.outbound ? TilloraTheme.onPrimary : TilloraTheme.textMuted
                            opacity: 0.8
                        }
                    }
                }
            }
        }

        ScrollHint {
            flickable: messageList
            fadeColor: TilloraTheme.pageBackground
        }

        Rectangle {
            id: composer
            objectName: "chatComposer"
            anchors.bottom: parent.bottom
            width: parent.width
            height: Math.max(52, lockText.implicitHeight + 2 * TilloraTheme.spacingM)
            color: TilloraTheme.surface

            Rectangle {
                width: parent.width
                height: 1
                color: TilloraTheme.cardBorder
            }
            AppIcon {
                id: lockIcon
                x: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                name: "lock"
                color: TilloraTheme.textMuted
            }
            AppText {
                id: lockText
                objectName: "chatComposerText"
                anchors.left: lockIcon.right
                anchors.leftMargin: TilloraTheme.spacingS
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                text: thread.state.composerText
                wrapMode: Text.Wrap
                muted: true
                font.pixelSize: TilloraTheme.denseTextSize
            }
        }
    }
}
