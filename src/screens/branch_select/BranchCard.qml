pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One branch: the shop icon (with a check mark on the selected one), the name and, under it, the
// address or code, each on one line.
AppCard {
    id: card
    required property string name
    required property string detail
    required property bool current

    interactive: true
    selected: current

    Row {
        width: parent.width
        spacing: TilloraTheme.spacingS
        AppIcon {
            name: "store"
            size: 28
            color: TilloraTheme.primary
        }
        AppIcon {
            objectName: "checkMark"
            anchors.verticalCenter: parent.verticalCenter
            visible: card.current
            name: "check"
            size: 20
            color: TilloraTheme.primary
        }
    }
    Column {
        anchors.bottom: parent.bottom
        width: parent.width
        spacing: TilloraTheme.spacingXs
        AppText {
            width: parent.width
            text: card.name
            textStyle: TilloraTheme.TitleMedium
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppText {
            width: parent.width
            text: card.detail
            textStyle: TilloraTheme.BodySmall
            muted: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
