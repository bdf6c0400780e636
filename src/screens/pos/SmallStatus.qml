pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A small label in its colour on that colour at 12 % (the bill header's bill number and table state,
// a line's kitchen state at `fill` 13 %). Made narrower than its text, it cuts the text with an ellipsis.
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
        width: Math.min(implicitWidth, Math.max(0, tag.width - 2 * TilloraTheme.spacingS))
        text: tag.text
        elide: Text.ElideRight
        maximumLineCount: 1
        textStyle: TilloraTheme.LabelSmall
        font.weight: Font.Bold
        // The state's hue, darkened enough to read on its own tint.
        color: Qt.darker(tag.tone, 1.5)
    }
}
