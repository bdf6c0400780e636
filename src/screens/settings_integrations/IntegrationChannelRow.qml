pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One channel of the list: logo, name, and whether it reads as connected.
Rectangle {
    id: row
    required property string key
    required property string name
    required property string emoji
    required property string logo
    required property bool connected
    required property bool selected
    signal picked(string key)

    objectName: "integrationRow_" + key
    implicitHeight: 60
    color: selected ? TilloraTheme.pillMutedFill : "transparent"

    IntegrationLogo {
        id: logoBox
        anchors.left: parent.left
        anchors.leftMargin: TilloraTheme.spacingM
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        radius: 8
        logo: row.logo
        emoji: row.emoji
    }
    Column {
        anchors.left: logoBox.right
        anchors.leftMargin: TilloraTheme.spacingM
        anchors.right: parent.right
        anchors.rightMargin: TilloraTheme.spacingM
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        AppText {
            width: parent.width
            text: row.name
            font.weight: row.selected ? Font.Bold : Font.Medium
            elide: Text.ElideRight
        }
        AppText {
            objectName: "integrationStatus_" + row.key
            text: row.connected ? L10n.t("Đã kết nối") : L10n.t("Chưa kết nối")
            textStyle: TilloraTheme.BodySmall
            color: row.connected ? TilloraTheme.success : TilloraTheme.textMuted
        }
    }
    TapHandler {
        onTapped: row.picked(row.key)
    }
}
