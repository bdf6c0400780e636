pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SettingsTables

// "Tất cả": every table by zone, read-only, with the hint to pick a zone to arrange it.
Item {
    id: list
    objectName: "floorAllTables"
    required property TableGroupListModel groups

    Row {
        id: hintRow
        x: 14
        y: 8
        width: list.width - 28
        spacing: 8
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "document"
            size: 18
            color: TilloraTheme.textMuted
        }
        AppText {
            width: hintRow.width - 26
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Danh sách tất cả bàn (chỉ xem). Chọn một khu vực bên trái để kéo-thả sắp xếp.")
            textStyle: TilloraTheme.BodySmall
            muted: true
            wrapMode: Text.Wrap
        }
    }
    Rectangle {
        id: divider
        anchors.top: hintRow.bottom
        anchors.topMargin: 8
        width: list.width
        height: 1
        color: TilloraTheme.cardBorder
    }
    AppText {
        objectName: "floorNoTables"
        anchors.centerIn: scroller
        visible: list.groups.count === 0
        text: L10n.t("Chưa có bàn nào")
        muted: true
    }
    Flickable {
        id: scroller
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: list.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: sections.height + 28
        Column {
            id: sections
            x: 14
            y: 14
            width: scroller.width - 28
            spacing: 16
            Repeater {
                model: list.groups
                delegate: Column {
                    id: section
                    required property int index
                    required property string title
                    required property int tableCount
                    required property var tables
                    width: sections.width
                    spacing: 8
                    AppText {
                        objectName: "floorAllSection_" + section.index
                        text: section.title + "  (" + section.tableCount + ")"
                        font.weight: Font.Bold
                    }
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: section.tables
                            delegate: FloorTableChip {
                                required property var modelData
                                width: 84
                                height: 60
                                code: modelData.code
                                seatsText: modelData.seatsText
                            }
                        }
                    }
                }
            }
        }
    }
}
