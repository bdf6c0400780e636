pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One cell of a segmented choice: bold label, filled with the accent colour when selected.
Rectangle {
    id: cell
    property string text
    property bool selected: false
    signal clicked()

    implicitWidth: label.implicitWidth + 2 * TilloraTheme.spacingM
    implicitHeight: TilloraTheme.iconButtonSize
    radius: TilloraTheme.fieldRadius
    color: selected ? TilloraTheme.primary : "transparent"
    border.width: 1
    border.color: selected ? TilloraTheme.primary : TilloraTheme.cardBorder

    AppText {
        id: label
        anchors.centerIn: parent
        text: cell.text
        textStyle: TilloraTheme.LabelLarge
        font.weight: Font.Bold
        color: cell.selected ? TilloraTheme.onPrimary : TilloraTheme.textMuted
    }
    TapHandler { onTapped: cell.clicked() }
}
