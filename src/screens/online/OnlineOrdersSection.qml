pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Online

// The order list: the seven bucket tabs with their counts, the channel, the search and a refresh;
// under them, on the first four tabs, the selection bar with the bulk steps; then the cards. Pull the
// list down and let go to load it again.
Item {
    id: section
    objectName: "onlineOrders"
    required property OnlineOrdersSectionState state

    Column {
        id: head
        width: parent.width

        Item {
            width: parent.width
            height: 48
            Flickable {
                id: tabStrip
                objectName: "onlineOrdersTabs"
                anchors.fill: parent
                contentWidth: tabRow.width
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: tabRow
                    height: parent.height
                    leftPadding: 8
                    Repeater {
                        model: section.state.tabs
                        delegate: Item {
                            id: tab
                            required property var modelData
                            required property int index
                            objectName: "onlineOrdersTab_" + modelData.key
                            width: tabContent.implicitWidth + 28
                            height: 48
                            Row {
                                id: tabContent
                                anchors.centerIn: parent
                                spacing: 6
                                AppText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: tab.modelData.label
                                    color: tab.modelData.selected ? OnlineVocabulary.accent : TilloraTheme.textMuted
                                    font.weight: tab.modelData.selected ? Font.ExtraBold : Font.DemiBold
                                }
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: tab.modelData.count > 0
                                    width: Math.max(18, badge.implicitWidth + 10)
                                    height: 18
                                    radius: 9
                                    color: tab.modelData.selected ? OnlineVocabulary.accent : TilloraTheme.pillMutedFill
                                    AppText {
                                        id: badge
                                        anchors.centerIn: parent
                                        text: tab.modelData.count
                                        textStyle: TilloraTheme.LabelSmall
                                        font.weight: Font.Bold
                                        color: tab.modelData.selected ? TilloraTheme.onPrimary : TilloraTheme.textMuted
                                    }
                                }
                            }
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 2.5
                                visible: tab.modelData.selected
                                color: OnlineVocabulary.accent
                            }
                            TapHandler {
                                onTapped: section.state.selectTab(tab.index)
                            }
                        }
                    }
                }
            }
            ScrollHint {
                flickable: tabStrip
                orientation: Qt.Horizontal
                fadeColor: TilloraTheme.pageBackground
                visible: scrolls
            }
        }

        Flow {
            width: parent.width
            padding: 10
            spacing: 10
            OnlineOrdersChannelBox {
                objectName: "onlineOrdersChannel"
                width: 180
                rows: section.state.providers
                current: section.state.provider
                onChosen: (row) => section.state.chooseProvider(section.state.providers[row].value)
            }
            AppTextField {
                objectName: "onlineOrdersSearch"
                width: Math.min(360, section.width - 20)
                iconName: "search"
                placeholderText: section.state.searchHint
                onTextChanged: section.state.typeSearch(text)
            }
            AppIconButton {
                objectName: "onlineOrdersRefresh"
                iconName: "refresh"
                fingerReach: true
                toolTip: section.state.refreshTip
                onClicked: section.state.refresh()
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
        Item {
            width: parent.width
            height: 2
            Rectangle {
                objectName: "onlineOrdersBusy"
                visible: section.state.busy
                height: 2
                width: parent.width / 3
                color: OnlineVocabulary.accent
                SequentialAnimation on x {
                    running: section.state.busy
                    loops: Animation.Infinite
                    NumberAnimation { from: 0; to: section.width * 2 / 3; duration: 700 }
                    NumberAnimation { from: section.width * 2 / 3; to: 0; duration: 700 }
                }
            }
        }
        Rectangle {
            objectName: "onlineOrdersBulkBar"
            visible: section.state.bulkBarShown
            width: parent.width
            height: visible ? bulkRow.implicitHeight + 12 : 0
            color: TilloraTheme.fieldFill
            Item {
                id: bulkRow
                x: 12
                y: 6
                width: parent.width - 24
                implicitHeight: Math.max(left.implicitHeight, right.implicitHeight)
                Row {
                    id: left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    OnlineOrdersTick {
                        objectName: "onlineOrdersSelectAll"
                        anchors.verticalCenter: parent.verticalCenter
                        checked: section.state.allSelected
                        enabled: !section.state.busy
                        text: section.state.selectionText
                        onToggledByUser: (on) => section.state.setAllSelected(on)
                    }
                    AppButton {
                        objectName: "onlineOrdersClear"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: section.state.selectedCount > 0
                        kind: AppButton.Plain
                        text: section.state.clearLabel
                        onClicked: section.state.clearSelection()
                    }
                }
                Row {
                    id: right
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Repeater {
                        model: section.state.bulkActions
                        delegate: AppButton {
                            required property var modelData
                            objectName: "onlineOrdersBulk_" + modelData.key
                            kind: modelData.filled ? AppButton.Filled : AppButton.Outlined
                            iconName: modelData.icon === "truck" ? "" : modelData.icon
                            text: modelData.label
                            enabled: section.state.selectedCount > 0 && !section.state.busy
                            onClicked: section.state.runBulk(modelData.key)
                        }
                    }
                }
            }
        }
    }

    ListBody {
        id: body
        anchors.top: head.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        name: "onlineOrders"
        view: section.state.bodyView
        errorText: section.state.errorMessage
        onRetry: section.state.reload()

        OnlineEmpty {
            objectName: "onlineOrdersEmpty"
            anchors.centerIn: parent
            visible: section.state.bodyView === "empty"
            icon: "inbox"
            text: section.state.emptyText
        }
        ListView {
            id: list
            objectName: "onlineOrdersList"
            anchors.fill: parent
            anchors.margins: 14
            visible: section.state.bodyView === "content"
            clip: true
            spacing: 10
            model: section.state.orders
            onDragEnded: {
                if (verticalOvershoot < -72)
                    section.state.reload()
            }
            delegate: OnlineOrdersCard {
                width: list.width
                state: section.state
            }
        }
        ScrollHint {
            flickable: list
            fadeColor: TilloraTheme.pageBackground
            visible: list.visible && scrolls
        }
    }
}
