pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame

// Labelled bars, one per row {label, fraction, color, valueText, muted}; "Chưa có dữ liệu" in grey
// when there are none.
Column {
    id: bars
    property var rows: []
    spacing: TilloraTheme.spacingS

    AppText {
        objectName: "statBarsEmpty"
        visible: bars.rows.length === 0
        text: L10n.t("Chưa có dữ liệu")
        muted: true
    }
    Repeater {
        // By count: a reload with as many rows updates them in place.
        model: bars.rows.length
        StatBarRow {
            required property int index
            readonly property var modelData: bars.rows[index] ?? ({})
            objectName: "statBar_" + index
            width: bars.width
            label: modelData.label
            fraction: modelData.fraction
            barColor: modelData.color
            valueText: modelData.valueText
            muted: modelData.muted
        }
    }
}
