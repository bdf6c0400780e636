pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// The module's sections as a scrolling list: the title, then each entry (icon and label), with a
// group heading in capitals above the first entry of each group. The current entry is tinted in the
// accent colour; a tap on an entry emits `chosen` with its key.
Item {
    id: sidebar
    required property var items
    required property string title
    signal chosen(string key)

    Flickable {
        id: list
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.height + 20
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: list.width
            topPadding: TilloraTheme.spacingL
            leftPadding: TilloraTheme.spacingM
            rightPadding: TilloraTheme.spacingM
            spacing: 2

            AppText {
                objectName: "onlineSidebarTitle"
                leftPadding: 10
                bottomPadding: TilloraTheme.spacingS
                text: sidebar.title
                font.pixelSize: TilloraTheme.denseTextSize
                font.weight: Font.Black
            }

            Repeater {
                model: sidebar.items
                delegate: Column {
                    id: entry
                    required property var modelData
                    readonly property bool current: modelData.current
                    width: column.width - column.leftPadding - column.rightPadding

                    AppText {
                        objectName: "onlineNavHeading_" + entry.modelData.key
                        visible: entry.modelData.heading !== ""
                        leftPadding: 10
                        topPadding: TilloraTheme.spacingM
                        bottomPadding: 6
                        text: entry.modelData.heading
                        muted: true
                        font.pixelSize: TilloraTheme.labelSmall
                        font.weight: Font.Bold
                        font.letterSpacing: 0.8
                    }
                    Rectangle {
                        objectName: "onlineNav_" + entry.modelData.key
                        width: parent.width
                        height: TilloraTheme.touchTarget
                        radius: 8
                        color: entry.current ? Qt.rgba(OnlineVocabulary.accent.r, OnlineVocabulary.accent.g,
                                                       OnlineVocabulary.accent.b, 0.10)
                                             : "transparent"

                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            x: 10
                            spacing: TilloraTheme.spacingM
                            OnlineIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: entry.modelData.icon
                                size: 19
                                color: entry.current ? OnlineVocabulary.accent : OnlineVocabulary.neutral
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: entry.modelData.label
                                color: entry.current ? OnlineVocabulary.accent : TilloraTheme.text
                                font.pixelSize: TilloraTheme.titleSmall
                                font.weight: entry.current ? Font.ExtraBold : Font.DemiBold
                            }
                        }
                        // A mouse area, not a tap handler: the drawer (a popup) passes its taps on to it.
                        MouseArea {
                            anchors.fill: parent
                            onClicked: sidebar.chosen(entry.modelData.key)
                        }
                    }
                }
            }
        }
    }
    ScrollHint {
        flickable: list
    }
}
