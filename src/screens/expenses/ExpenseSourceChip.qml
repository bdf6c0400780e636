pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A choice chip, a finger high: filled in the accent colour while selected.
AppChip {
    id: chip
    property bool selected: false
    signal chosen()

    tone: chip.selected ? AppChip.Accent : AppChip.Neutral
    iconName: chip.selected ? "check" : ""
    implicitHeight: TilloraTheme.touchTarget
    TapHandler { onTapped: chip.chosen() }
}
