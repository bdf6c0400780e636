pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A status pill: `label` (a Vietnamese source text, translated here) in `color`, extra-bold, on the
// colour at 12 % opacity with corners of radius 6.
Item {
    id: pill
    property string label
    property color color: TilloraTheme.textMuted

    implicitWidth: text.implicitWidth + 16
    implicitHeight: text.implicitHeight + 6

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Qt.rgba(pill.color.r, pill.color.g, pill.color.b, 0.12)
    }
    AppText {
        id: text
        objectName: "onlinePillText"
        anchors.centerIn: parent
        text: L10n.t(pill.label)
        color: pill.color
        font.pixelSize: TilloraTheme.labelSmall
        font.weight: Font.ExtraBold
    }
}
