pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// A row of segments, a finger high, on light grey; the selected one on white in the accent colour. A tap on
// a segment emits `indexTapped` with its index, the selected one included; the selection changes only
// when the owner sets `selectedIndex`.
Rectangle {
    id: tabs
    property var labels: []
    property int selectedIndex: 0
    signal indexTapped(int index)

    readonly property Item selectedItem: repeater.count > 0 && selectedIndex >= 0 && selectedIndex < repeater.count
                                         ? repeater.itemAt(selectedIndex) : null

    implicitWidth: segments.implicitWidth + 8
    implicitHeight: TilloraTheme.touchTarget
    radius: 10
    color: TilloraTheme.trackFill

    // The white marker under the selected segment, moving over 120 ms.
    Rectangle {
        objectName: "segmentMarker"
        visible: tabs.selectedItem !== null
        x: segments.x + (tabs.selectedItem ? tabs.selectedItem.x : 0)
        y: segments.y
        width: tabs.selectedItem ? tabs.selectedItem.width : 0
        height: segments.height
        radius: 8
        color: TilloraTheme.surface
        border.width: 1
        border.color: TilloraTheme.cardShadow
        Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        Behavior on width { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }

    Row {
        id: segments
        x: 4
        y: 4
        Repeater {
            id: repeater
            model: tabs.labels
            Item {
                id: segment
                required property int index
                required property string modelData
                readonly property bool selected: index === tabs.selectedIndex
                objectName: "segment_" + index
                implicitWidth: text.implicitWidth + 2 * TilloraTheme.spacingM
                implicitHeight: 36
                Text {
                    id: text
                    anchors.centerIn: parent
                    text: segment.modelData
                    font.family: TilloraTheme.fontFamily
                    font.pixelSize: TilloraTheme.labelMedium
                    font.weight: Font.Bold
                    color: segment.selected ? TilloraTheme.primary : TilloraTheme.textMuted
                    textFormat: Text.PlainText
                    Behavior on color { ColorAnimation { duration: 120 } }
                }
                TapHandler {
                    // The whole height of the track takes the finger, not only the drawn segment.
                    margin: (TilloraTheme.touchTarget - segment.height) / 2
                    onTapped: tabs.indexTapped(segment.index)
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }
    }
}
