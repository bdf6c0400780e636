import QtQuick
import Tillora.Widgets
import Tillora.Screens.SettingsLoyaltyPromotions

// A field of one row of a loyalty list. Typing stores into the row without rebuilding the list.
AppTextField {
    id: field
    required property LoyaltySettingsPanelState state
    required property string list
    required property int row
    required property string column
    property bool numeric: true
    objectName: "loyaltyRow_" + list + "_" + row + "_" + column
    width: 120
    inputMethodHints: numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
    input.onTextEdited: field.state.setRowField(field.list, field.row, field.column, field.text)
}
