pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A count pill of the floor header: the label in its colour on that colour at 14 %; a muted pill is
// grey on light grey whatever its colour.
Rectangle {
    id: pill
    property string text
    property color tone: TilloraTheme.stateTeal
    property bool muted: false
    // The floor's legend: the cards' own fill, border and text, when set.
    property var legend: null

    implicitWidth: label.implicitWidth + 2 * TilloraTheme.spacingM
    implicitHeight: 26
    radius: height / 2
    color: legend ? legend.fill : muted ? TilloraTheme.pillMutedFill : Qt.alpha(tone, 0.14)
    border.width: legend ? 1.5 : 0
    border.color: legend ? legend.border : "transparent"

    AppText {
        id: label
        anchors.centerIn: parent
        text: pill.text
        textStyle: TilloraTheme.LabelMedium
        font.weight: Font.Bold
        // The state's hue, darkened enough to read on its own tint.
        color: pill.legend ? pill.legend.text : pill.muted ? TilloraTheme.stateSlate : Qt.darker(pill.tone, 1.5)
    }
}
