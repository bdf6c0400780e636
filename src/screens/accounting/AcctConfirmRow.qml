pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A read-only row: the label in a narrow grey column, the value in bold taking the rest (it wraps).
Item {
    id: row
    property string label
    property string value
    implicitWidth: 320
    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight) + TilloraTheme.spacingXs
    AppText {
        id: labelText
        width: Math.min(180, row.width * 0.4)
        text: row.label
        muted: true
        wrapMode: Text.Wrap
    }
    AppText {
        id: valueText
        objectName: "confirmValue"
        x: labelText.width + TilloraTheme.spacingM
        width: row.width - x
        text: row.value
        font.weight: Font.Bold
        wrapMode: Text.Wrap
    }
}
