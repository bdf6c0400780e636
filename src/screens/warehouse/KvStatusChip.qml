pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A document's status: the label small and bold in the status colour on a 13 % tint of it
// (KvKit.statusColor gives the colour of a status).
Rectangle {
    id: chip
    property string label
    property color chipColor: TilloraTheme.textMuted

    implicitWidth: chipText.implicitWidth + 2 * TilloraTheme.spacingS
    implicitHeight: chipText.implicitHeight + TilloraTheme.spacingXs * 2
    radius: 6
    color: Qt.rgba(chip.chipColor.r, chip.chipColor.g, chip.chipColor.b, 0.13)

    AppText {
        id: chipText
        anchors.centerIn: parent
        text: chip.label
        textStyle: TilloraTheme.LabelSmall
        font.weight: Font.Bold
        color: chip.chipColor
    }
}
