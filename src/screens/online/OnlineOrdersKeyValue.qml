pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A label in grey in a column 130 wide and its value beside it.
Item {
    id: row
    property string label
    property string value
    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight)
    AppText {
        id: labelText
        width: 130
        text: row.label
        muted: true
        wrapMode: Text.Wrap
    }
    AppText {
        id: valueText
        x: 138
        width: row.width - 138
        text: row.value
        wrapMode: Text.Wrap
    }
}
