pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// The look of the management cards and panels: white, corners of 14, a thin light grey border and a
// soft shadow below.
Item {
    id: card
    default property alias content: surface.data

    Rectangle {
        x: -1
        y: 3
        width: card.width + 2
        height: card.height
        radius: TilloraTheme.cardRadius + 1
        color: TilloraTheme.cardShadow
        opacity: 0.5
    }
    Rectangle {
        x: 0
        y: 1
        width: card.width
        height: card.height
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.cardShadow
    }
    Rectangle {
        id: surface
        anchors.fill: parent
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.cardColor
        border.width: TilloraTheme.cardBorderWidth
        border.color: TilloraTheme.cardBorder
    }
}
