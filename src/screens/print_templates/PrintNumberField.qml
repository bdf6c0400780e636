pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Widgets
import Tillora.Screens.PrintTemplates

// A paper number: applied on Enter only; afterwards, and when the kind changes or the standard
// template comes back, it shows the stored value again.
AppTextField {
    id: field
    required property PrintTemplateDesignerState state
    required property string key

    objectName: "printNumber_" + key
    inputMethodHints: Qt.ImhFormattedNumbersOnly
    text: field.state.paperValues[field.key]
    onAccepted: {
        field.state.submitNumber(field.key, field.text)
        field.showStored()
    }
    function showStored() { field.text = Qt.binding(() => field.state.paperValues[field.key]) }
    Connections {
        target: field.state
        function onKindChanged() { field.showStored() }
        function onFormEpochChanged() { field.showStored() }
    }
}
