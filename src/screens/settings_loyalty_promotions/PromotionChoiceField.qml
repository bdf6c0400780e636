pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// A labelled drop-down of {key, label} rows showing `current` (the first row when it is not among them).
Column {
    id: field
    property string label
    property var rows: []
    property string current
    signal chosen(string key)

    spacing: 4
    AppText {
        text: field.label
        textStyle: TilloraTheme.BodySmall
        font.weight: Font.Bold
    }
    StaffChoiceBox {
        objectName: field.objectName + "Box"
        width: field.width
        rows: field.rows
        currentIndex: Math.max(0, field.rows.findIndex(r => r.key === field.current))
        onChosen: (key) => field.chosen(key)
    }
}
