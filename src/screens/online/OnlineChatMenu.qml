pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// The open conversation's menu: the three statuses staff set, a divider, and the note.
T.Popup {
    id: menu
    signal chosen(string choice)

    readonly property var entries: [
        {"key": "open", "label": "Đánh dấu Mở"},
        {"key": "resolved", "label": "Đã xử lý"},
        {"key": "closed", "label": "Đóng hội thoại"},
        {"key": "", "label": ""},
        {"key": "note", "label": "Ghi chú"}
    ]

    padding: TilloraTheme.spacingXs
    width: 220
    height: entriesColumn.implicitHeight + 2 * padding
    closePolicy: T.Popup.CloseOnPressOutside | T.Popup.CloseOnEscape
    background: Rectangle {
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.surface
        border.color: TilloraTheme.cardBorder
    }
    Column {
        id: entriesColumn
        width: menu.availableWidth
        Repeater {
            model: menu.entries
            delegate: Item {
                id: entry
                required property var modelData
                width: menu.availableWidth
                height: entry.modelData.key === "" ? 9 : 40

                Rectangle {
                    visible: entry.modelData.key === ""
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: TilloraTheme.cardBorder
                }
                T.ItemDelegate {
                    id: choice
                    objectName: "chatMenu_" + entry.modelData.key
                    visible: entry.modelData.key !== ""
                    anchors.fill: parent
                    leftPadding: TilloraTheme.spacingM
                    hoverEnabled: true
                    contentItem: AppText {
                        text: L10n.t(entry.modelData.label)
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    background: Rectangle {
                        color: choice.hovered ? TilloraTheme.hoverTint : "transparent"
                    }
                    onClicked: {
                        menu.close()
                        menu.chosen(entry.modelData.key)
                    }
                }
            }
        }
    }
}
