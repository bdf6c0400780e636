pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One person: a round avatar with the first letter, the name and the role's label.
AppCard {
    id: tile
    required property string name
    required property string initial
    required property string roleLabel

    interactive: true
    padding: TilloraTheme.spacingS
    // The grid gives the size; the content is centred in it.
    implicitWidth: 150
    implicitHeight: 122

    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: TilloraTheme.spacingXs

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(48, tile.height * 0.4)
            height: width
            radius: width / 2
            color: TilloraTheme.primaryContainer
            AppText {
                anchors.centerIn: parent
                text: tile.initial
                textStyle: TilloraTheme.TitleLarge
                color: TilloraTheme.primary
            }
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.name
            textStyle: TilloraTheme.TitleSmall
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppText {
            width: parent.width
            visible: tile.roleLabel !== ""
            horizontalAlignment: Text.AlignHCenter
            text: tile.roleLabel
            textStyle: TilloraTheme.BodySmall
            muted: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
