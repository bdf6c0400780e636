pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A small label in its colour on that colour at 12 % (the bill header's bill number and table state,
// a line's kitchen state at `fill` 13 %).
Rectangle {
    id: tag
    property string text
    property color tone: TilloraTheme.stateSlate
    property real fill: 0.12

    implicitWidth: label.implicitWidth + 2 * TilloraTheme.spacingS
    implicitHeight: 22
    radius: 6
    color: Qt.alpha(tone, fill)

    AppText {
        id: label
        anchors.centerIn: parent
        text: tag.text
        textStyle: TilloraTheme.LabelSmall
        font.weight: Font.Bold
        // The state's hue, darkened enough to read on its own tint.
        color: Qt.darker(tag.tone, 1.5)
    }
}
