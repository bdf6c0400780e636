pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A small grey label over a wrapping row of chips, neutral or in warning red.
Column {
    id: chips
    property string label
    property var entries: []
    property bool warning: false
    spacing: TilloraTheme.spacingXs

    Text {
        text: chips.label
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.captionTextSize
        font.weight: Font.Bold
        color: TilloraTheme.textMuted
        textFormat: Text.PlainText
    }
    Flow {
        width: parent.width
        spacing: 6
        Repeater {
            model: chips.entries
            delegate: Rectangle {
                id: chip
                required property string modelData
                implicitWidth: chipText.implicitWidth + 2 * TilloraTheme.spacingS
                implicitHeight: chipText.implicitHeight + TilloraTheme.spacingXs * 2
                radius: height / 2
                color: chips.warning ? TilloraTheme.errorContainer : TilloraTheme.pillMutedFill
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: chip.modelData
                    font.family: TilloraTheme.fontFamily
                    font.pixelSize: TilloraTheme.bodySmall
                    font.weight: Font.DemiBold
                    color: chips.warning ? TilloraTheme.error : TilloraTheme.text
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
