pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// The guests' table, as a pill at the top of their pages.
Rectangle {
    id: pill
    property string name

    implicitWidth: row.implicitWidth + 2 * TilloraTheme.spacingL
    implicitHeight: 40
    radius: height / 2
    color: TilloraTheme.primaryContainer

    Row {
        id: row
        anchors.centerIn: parent
        spacing: TilloraTheme.spacingS
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chair"
            size: 18
            color: TilloraTheme.primary
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.name
            color: TilloraTheme.primary
            textStyle: TilloraTheme.TitleSmall
            font.weight: Font.DemiBold
        }
    }
}
