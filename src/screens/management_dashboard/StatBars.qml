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
        model: bars.rows
        StatBarRow {
            required property int index
            required property var modelData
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
