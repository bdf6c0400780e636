pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Pos

// One zone of the floor: its header, the plan of the placed tables (scrolling sideways when the
// 16 cells are wider than the floor, else centred) and the loose tables as tiles under it.
Column {
    id: section
    required property FloorMapState floor
    required property string title
    required property string countText
    required property bool hasPlan
    required property real canvasWidth
    required property real canvasHeight
    required property real canvasX
    required property bool scrollsHorizontally
    required property real looseTop
    required property real contentHeight
    required property FloorTableListModel placedTables
    required property FloorTableListModel looseTables

    spacing: TilloraTheme.spacingS

    Item {
        width: parent.width
        height: 24
        AppText {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: section.title
            textStyle: TilloraTheme.LabelLarge
            font.weight: Font.Bold
            font.letterSpacing: 0.6
            color: TilloraTheme.textMuted
        }
        AppText {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: section.countText
            textStyle: TilloraTheme.LabelMedium
            muted: true
        }
    }

    Item {
        width: parent.width
        height: section.contentHeight

        Flickable {
            id: plan
            objectName: "planCanvas"
            visible: section.hasPlan
            x: section.canvasX
            width: Math.min(section.canvasWidth, parent.width)
            height: section.canvasHeight
            contentWidth: section.canvasWidth
            contentHeight: section.canvasHeight
            flickableDirection: Flickable.HorizontalFlick
            interactive: section.scrollsHorizontally
            boundsBehavior: Flickable.StopAtBounds
            clip: section.scrollsHorizontally

            Repeater {
                model: section.placedTables
                delegate: TableCard {
                    required property real cardX
                    required property real cardY
                    required property real cardWidth
                    required property real cardHeight
                    floor: section.floor
                    x: cardX
                    y: cardY
                    width: cardWidth
                    height: cardHeight
                }
            }
        }

        // Beside a bill the plan can run past the floor: the cut card at the edge is not the only sign.
        ScrollHint {
            objectName: "planScrollHint"
            flickable: plan
            orientation: Qt.Horizontal
            visible: section.hasPlan && scrolls
            fadeColor: TilloraTheme.pageBackground
        }

        Item {
            y: section.looseTop
            width: parent.width
            Repeater {
                model: section.looseTables
                delegate: TableCard {
                    required property real cardX
                    required property real cardY
                    required property real cardWidth
                    required property real cardHeight
                    floor: section.floor
                    x: cardX
                    y: cardY
                    width: cardWidth
                    height: cardHeight
                }
            }
        }
    }
}
