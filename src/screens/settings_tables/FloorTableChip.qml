pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A table on the plan: its code in bold over its seats, on the accent's tint.
Rectangle {
    id: chip
    property string code
    property string seatsText

    radius: 8
    color: TilloraTheme.primaryContainer
    border.width: 1
    border.color: TilloraTheme.primary

    Column {
        anchors.centerIn: parent
        width: chip.width - 8
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: chip.code
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: chip.seatsText
            textStyle: TilloraTheme.LabelSmall
            muted: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
