pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Online

// The conversation inbox: the list (320 wide) beside the open conversation from 820 wide; narrower,
// one pane at a time, the conversation with a back arrow to the list.
Item {
    id: section
    objectName: "onlineSection_chat"
    required property OnlineChatSectionState state
    readonly property bool narrow: width < 820
    readonly property real screenWidth: section.Window.width > 0 ? section.Window.width : section.width

    // Shown again, the section starts afresh: so does its search field.
    onVisibleChanged: {
        if (visible)
            searchField.text = ""
    }

    Item {
        anchors.fill: parent
        Item {
            id: listPane
            objectName: "chatListPane"
            visible: !section.narrow || section.state.selectedId === ""
            width: section.narrow ? parent.width : 320
            height: parent.height

            Rectangle {
                anchors.fill: parent
                color: TilloraTheme.surface
            }

            Row {
                id: tools
                x: TilloraTheme.spacingM
                y: TilloraTheme.spacingM
                width: parent.width - 2 * TilloraTheme.spacingM
                spacing: TilloraTheme.spacingS

                AppTextField {
                    id: searchField
                    objectName: "chatSearchField"
                    width: parent.width - unreadButton.width - parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "search"
                    placeholderText: L10n.t("Tìm kiếm")
                    onTextChanged: section.state.search(searchField.text)
                }
                T.AbstractButton {
                    id: unreadButton
                    objectName: "chatUnreadButton"
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: TilloraTheme.touchTarget
                    implicitHeight: TilloraTheme.touchTarget
                    checkable: false
                    hoverEnabled: true
                    onClicked: section.state.toggleUnread()

                    background: Rectangle {
                        radius: 8
                        color: section.state.unreadOnly
                               ? Qt.rgba(OnlineVocabulary.accent.r, OnlineVocabulary.accent.g, OnlineVocabulary.accent.b, 0.14)
                               : (unreadButton.hovered ? TilloraTheme.hoverTint : "transparent")
                    }
                    contentItem: Item {
                        OnlineIcon {
                            anchors.centerIn: parent
                            name: "chatBubble"
                            size: 22
                            color: section.state.unreadOnly ? OnlineVocabulary.accent : TilloraTheme.textMuted
                        }
                        Rectangle {
                            x: parent.width / 2 + 5
                            y: parent.height / 2 - 11
                            width: 8
                            height: 8
                            radius: 4
                            color: TilloraTheme.error
                        }
                    }
                    T.ToolTip {
                        parent: unreadButton
                        visible: unreadButton.hovered
                        delay: 500
                        text: L10n.t("Chưa đọc")
                        contentItem: AppText {
                            text: L10n.t("Chưa đọc")
                            color: TilloraTheme.onPrimary
                            font.pixelSize: TilloraTheme.denseTextSize
                        }
                        background: Rectangle {
                            radius: 6
                            color: TilloraTheme.toastBackground
                        }
                    }
                }
            }

            Item {
                id: listBody
                anchors.top: tools.bottom
                anchors.topMargin: TilloraTheme.spacingS
                anchors.bottom: parent.bottom
                width: parent.width
                readonly property string view: section.state.listState

                AppSpinner {
                    objectName: "chatListSpinner"
                    anchors.centerIn: parent
                    visible: listBody.view === "loading"
                }
                InlineMessage {
                    objectName: "chatListError"
                    anchors.centerIn: parent
                    width: parent.width - 2 * TilloraTheme.spacingL
                    visible: listBody.view === "error"
                    text: section.state.errorText
                    error: true
                    retryable: true
                    onRetry: section.state.retry()
                }
                OnlineEmpty {
                    objectName: "chatNotConfigured"
                    anchors.centerIn: parent
                    width: parent.width - 2 * TilloraTheme.spacingL
                    visible: listBody.view === "notConfigured"
                    icon: "linkOff"
                    text: L10n.t("Chưa kết nối kênh chat nào — vào Cài đặt → Kết nối để thêm Facebook/Zalo/Shopee…")
                }
                OnlineEmpty {
                    objectName: "chatEmpty"
                    anchors.centerIn: parent
                    visible: listBody.view === "empty"
                    icon: "forum"
                    text: L10n.t("Chưa có hội thoại")
                }
                ListView {
                    id: conversationList
                    objectName: "chatConversationList"
                    anchors.fill: parent
                    visible: listBody.view === "hasData"
                    clip: true
                    model: section.state.conversations
                    boundsBehavior: Flickable.StopAtBounds
                    delegate: OnlineChatConversationRow {
                        width: conversationList.width
                        selected: conversationId === section.state.selectedId
                        onOpened: section.state.openConversation(conversationId)
                    }
                }
                ScrollHint {
                    flickable: conversationList
                    visible: conversationList.visible && scrolls
                }
            }
        }

        Rectangle {
            id: divider
            visible: !section.narrow
            x: listPane.width
            width: 1
            height: parent.height
            color: TilloraTheme.cardBorder
        }

        OnlineChatThread {
            objectName: "chatThreadPane"
            visible: !section.narrow || section.state.selectedId !== ""
            x: section.narrow ? 0 : listPane.width + 1
            width: parent.width - x
            height: parent.height
            state: section.state
            showBack: section.narrow
            bubbleMaxWidth: section.screenWidth / 2
        }
    }
}
