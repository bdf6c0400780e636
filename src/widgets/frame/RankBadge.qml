pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets.Frame

// A 22 × 22 rank number: gold, silver and bronze with a white number for 1 to 3, light grey with a
// grey number below.
Rectangle {
    id: badge
    property int rank: 1
    readonly property color numberColor: FrameRules.rankNumberColor(rank)

    implicitWidth: 22
    implicitHeight: 22
    radius: 6
    color: FrameRules.rankColor(rank)

    Text {
        objectName: "rankNumber"
        anchors.centerIn: parent
        text: badge.rank
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.labelSmall
        font.weight: Font.ExtraBold
        color: badge.numberColor
    }
}
