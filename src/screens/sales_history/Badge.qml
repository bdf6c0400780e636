pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A small pill: the text in its colour on a 12 % tint of the same colour. `tone` names the colour
// ("red", "amber", "slate", "teal", "green").
Rectangle {
    id: badge
    property string text
    property string tone: "teal"
    readonly property color hue: tone === "red" ? TilloraTheme.stateRed
                                 : tone === "amber" ? TilloraTheme.stateAmber
                                 : tone === "slate" ? TilloraTheme.stateSlate
                                 : tone === "green" ? TilloraTheme.success : TilloraTheme.stateTeal

    implicitWidth: label.implicitWidth + 2 * TilloraTheme.spacingS
    implicitHeight: label.implicitHeight + TilloraTheme.spacingXs
    radius: height / 2
    color: Qt.alpha(badge.hue, 0.12)

    AppText {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textStyle: TilloraTheme.LabelSmall
        font.weight: Font.Bold
        // Darkened enough to read on its own tint.
        color: Qt.darker(badge.hue, 1.35)
    }
}
