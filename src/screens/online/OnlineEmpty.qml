pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// An empty place: the icon large in a very pale grey and, below it, `text` as given (callers pass it
// translated), centred.
Column {
    id: empty
    property string icon
    property string text

    spacing: TilloraTheme.spacingS

    OnlineIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: empty.icon
        size: 46
        color: TilloraTheme.pillMutedFill
    }
    AppText {
        objectName: "onlineEmptyText"
        width: Math.min(implicitWidth, empty.parent ? empty.parent.width - 2 * TilloraTheme.spacingXl : implicitWidth)
        anchors.horizontalCenter: parent.horizontalCenter
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: empty.text
        color: TilloraTheme.textFaint
        font.pixelSize: TilloraTheme.denseTextSize
    }
}
