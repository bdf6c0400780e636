import QtQuick
import Tillora.Widgets
import Tillora.Screens.SettingsLoyaltyPromotions

// A number of the loyalty programme, by its path in the state's form; any text is taken, the save
// reads it.
AppTextField {
    id: field
    required property LoyaltySettingsPanelState state
    required property string path
    objectName: "loyaltyField_" + path
    width: 150
    text: field.state.form[field.path] ?? ""
    inputMethodHints: Qt.ImhFormattedNumbersOnly
    input.onTextEdited: field.state.setField(field.path, field.text)
}
