pragma ComponentBehavior: Bound
import QtQuick

// Twelve keys in rows of three: 1 to 9, an empty cell, 0 and the erase key. Presses come out as
// "0" to "9" and "back". The compact pad is narrower and flatter.
Grid {
    id: pad
    property bool compact: false
    // The black box keeps no places of presses while a pad is on screen: they would spell the PIN.
    readonly property bool hidesPresses: true
    signal keyPressed(string key)

    readonly property real padWidth: compact ? 270 : 312
    readonly property real aspect: compact ? 1.65 : 1.33
    readonly property real cellWidth: (padWidth - 2 * columnSpacing) / 3

    columns: 3
    columnSpacing: compact ? 10 : 14
    rowSpacing: compact ? 7 : 12
    width: padWidth

    Repeater {
        model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "back"]
        delegate: Item {
            id: cell
            required property string modelData
            width: pad.cellWidth
            height: pad.cellWidth / pad.aspect
            PinKey {
                objectName: "pinKey_" + cell.modelData
                anchors.fill: parent
                visible: cell.modelData !== ""
                borderless: cell.modelData === "back"
                eraser: cell.modelData === "back"
                text: cell.modelData
                onClicked: pad.keyPressed(cell.modelData)
            }
        }
    }
}
