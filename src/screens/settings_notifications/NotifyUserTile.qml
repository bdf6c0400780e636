pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsNotifications

// One staff member: the badge, the name and what they receive; open, one row per category with
// whether they receive it now and the override ("Theo vai trò", "Luôn nhận", "Không nhận").
Rectangle {
    id: tile
    required property string userKey
    required property string displayName
    required property string initial
    required property string subtitle
    required property bool hasOverrides
    required property bool expanded
    required property var rows
    property NotificationSettingsPanelState panelState

    implicitHeight: column.implicitHeight
    radius: TilloraTheme.cardRadius
    color: TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder

    Column {
        id: column
        width: parent.width

        Item {
            width: parent.width
            implicitHeight: Math.max(TilloraTheme.buttonMinHeight + 12, names.implicitHeight + 16)
            // The whole header opens and closes the tile; what it shows lies on top, taking no presses.
            T.AbstractButton {
                id: header
                objectName: "notifyUser_" + tile.userKey
                anchors.fill: parent
                onClicked: tile.panelState.toggleExpanded(tile.userKey)
                background: Rectangle {
                    radius: TilloraTheme.cardRadius
                    color: header.down ? TilloraTheme.pressedTint : header.hovered ? TilloraTheme.hoverTint : "transparent"
                }
            }
            StaffAvatar {
                id: badge
                x: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                radius: 16
                letter: tile.initial
            }
            Column {
                id: names
                anchors.left: badge.right
                anchors.leftMargin: TilloraTheme.spacingM
                anchors.right: chevron.left
                anchors.rightMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                AppText {
                    width: parent.width
                    text: tile.displayName
                    textStyle: TilloraTheme.TitleSmall
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                AppText {
                    objectName: "notifyUserSubtitle_" + tile.userKey
                    width: parent.width
                    text: tile.subtitle
                    textStyle: TilloraTheme.BodySmall
                    color: tile.hasOverrides ? TilloraTheme.primary : TilloraTheme.textMuted
                    elide: Text.ElideRight
                }
            }
            AppIcon {
                id: chevron
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                name: tile.expanded ? "collapse" : "expand"
                color: TilloraTheme.textMuted
            }
        }
        Column {
            id: overrideRows
            visible: tile.expanded
            x: TilloraTheme.spacingM
            width: tile.width - 2 * TilloraTheme.spacingM
            bottomPadding: TilloraTheme.spacingS
            Repeater {
                model: tile.expanded ? tile.rows : []
                delegate: Item {
                    id: line
                    required property var modelData
                    width: overrideRows.width
                    height: TilloraTheme.buttonMinHeight + 8
                    AppText {
                        anchors.left: parent.left
                        anchors.right: pill.left
                        anchors.rightMargin: TilloraTheme.spacingS
                        anchors.verticalCenter: parent.verticalCenter
                        text: line.modelData.label
                        textStyle: TilloraTheme.BodyMedium
                        elide: Text.ElideRight
                    }
                    StaffPill {
                        id: pill
                        objectName: "notifyUserReceives_" + tile.userKey + "_" + line.modelData.category
                        anchors.right: choice.left
                        anchors.rightMargin: TilloraTheme.spacingM
                        anchors.verticalCenter: parent.verticalCenter
                        text: line.modelData.receives ? L10n.t("Nhận") : L10n.t("Không")
                        tone: line.modelData.receives ? TilloraTheme.success : TilloraTheme.textMuted
                    }
                    StaffChoiceBox {
                        id: choice
                        objectName: "notifyUserOverride_" + tile.userKey + "_" + line.modelData.category
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 132
                        rows: tile.panelState ? tile.panelState.overrideChoices : []
                        currentIndex: choice.rows.findIndex(r => r.key === line.modelData.state)
                        onChosen: (key) => tile.panelState.setOverride(tile.userKey, line.modelData.category, key)
                    }
                }
            }
        }
    }
}
