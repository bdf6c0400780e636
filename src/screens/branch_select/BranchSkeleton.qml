pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// Three grey tiles where the branches will be, breathing while they load.
TilloraTileGrid {
    id: grid
    tileWidth: 260
    tileHeight: 132
    spacing: 14
    model: 3
    delegate: Rectangle {
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.cardBorder
        SequentialAnimation on opacity {
            loops: Animation.Infinite
            running: grid.visible && !TilloraTheme.lowEnd
            NumberAnimation { from: 1; to: 0.55; duration: 700; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 0.55; to: 1; duration: 700; easing.type: Easing.InOutQuad }
        }
    }
}
