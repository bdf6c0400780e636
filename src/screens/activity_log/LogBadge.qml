pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A small rounded label: the text in `tone` on a light tint of it, or white on the full colour when
// `filled`.
Rectangle {
    id: badge
    property string text
    property color tone: TilloraTheme.textMuted
    property bool filled: false

    visible: badge.text !== ""
    implicitWidth: label.implicitWidth + 2 * TilloraTheme.spacingS
    implicitHeight: label.implicitHeight + 4
    radius: 6
    color: badge.filled ? badge.tone : Qt.rgba(badge.tone.r, badge.tone.g, badge.tone.b, 0.12)

    AppText {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textStyle: TilloraTheme.LabelSmall
        font.weight: Font.Bold
        color: badge.filled ? TilloraTheme.onPrimary : badge.tone
    }
}
