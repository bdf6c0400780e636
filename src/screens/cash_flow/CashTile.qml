pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.CashFlow

// A KPI tile: an icon and its label on one line, the value large and heavy in the tile's colour.
FrameCard {
    id: tile
    property string label
    property string value
    property string iconName
    property string tone
    readonly property color accent: tones.color(tone)

    CashTone { id: tones }

    implicitHeight: column.implicitHeight + 2 * TilloraTheme.spacingL

    Column {
        id: column
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingL
        width: tile.width - 2 * TilloraTheme.spacingL
        spacing: 8
        Row {
            width: parent.width
            spacing: 6
            AppIcon {
                name: tile.iconName
                size: 18
                color: tile.accent
            }
            AppText {
                objectName: "tileLabel"
                width: parent.width - 24
                text: tile.label
                muted: true
                textStyle: TilloraTheme.LabelLarge
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        AppText {
            objectName: "tileValue"
            width: parent.width
            text: tile.value
            color: tile.accent
            textStyle: TilloraTheme.HeadlineSmall
            font.weight: Font.ExtraBold
            elide: Text.ElideRight
        }
    }
}
