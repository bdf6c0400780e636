pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One chip per table, "name: count", in the server's order; a grey "-" for none.
Flow {
    id: grid
    property var chips: []
    spacing: 8

    AppText {
        visible: grid.chips.length === 0
        text: "-"
        muted: true
    }
    Repeater {
        model: grid.chips
        Rectangle {
            id: chip
            required property var modelData
            width: chipRow.implicitWidth + 2 * TilloraTheme.spacingS
            height: chipRow.implicitHeight + 8
            radius: TilloraTheme.buttonRadius
            color: TilloraTheme.fieldFill
            border.color: TilloraTheme.cardBorder
            Row {
                id: chipRow
                anchors.centerIn: parent
                AppText {
                    text: chip.modelData.name + ": "
                    muted: true
                    textStyle: TilloraTheme.BodySmall
                }
                AppText {
                    text: chip.modelData.count
                    font.weight: Font.Bold
                    textStyle: TilloraTheme.BodySmall
                }
            }
        }
    }
}
