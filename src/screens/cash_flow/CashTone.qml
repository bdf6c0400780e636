import QtQuick
import Tillora.Core

// The panel's colours of meaning by tone name: "in" green, "out" red, "amber" supplier debt,
// "teal" cash on hand, "yellow", "muted" grey, "faint" light grey; anything else the text colour.
QtObject {
    function color(tone) {
        switch (tone) {
        case "in": return TilloraTheme.liveGreen
        case "out": return TilloraTheme.stateRed
        case "amber": return TilloraTheme.amberText
        case "teal": return TilloraTheme.stateTeal
        case "yellow": return TilloraTheme.stateAmber
        case "muted": return TilloraTheme.textMuted
        case "faint": return TilloraTheme.textFaint
        default: return TilloraTheme.text
        }
    }
}
