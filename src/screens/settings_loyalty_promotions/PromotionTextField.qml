import QtQuick
import Tillora.Widgets
import Tillora.Screens.SettingsLoyaltyPromotions

// A form text of the promotions panel, by its name in the state's form.
AppTextField {
    id: field
    required property PromotionSettingsPanelState state
    required property string key
    objectName: "promotionField_" + key
    text: field.state.form[field.key] ?? ""
    input.onTextEdited: field.state.setField(field.key, field.text)
}
