pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// A channel: its icon and, in its colour, `label` when not empty (a shop's name), else the channel's
// name. Brand names and shop names are shown as they are, never translated.
Row {
    id: badge
    property string provider
    property string label
    readonly property var meta: OnlineVocabulary.provider(provider)
    readonly property string shownText: label !== "" ? label : meta.name

    spacing: 5

    OnlineIcon {
        anchors.verticalCenter: parent.verticalCenter
        name: badge.meta.icon
        size: 15
        color: badge.meta.color
    }
    AppText {
        objectName: "providerBadgeText"
        anchors.verticalCenter: parent.verticalCenter
        text: badge.shownText
        color: badge.meta.color
        font.pixelSize: TilloraTheme.bodySmall
        font.weight: Font.Bold
    }
}
