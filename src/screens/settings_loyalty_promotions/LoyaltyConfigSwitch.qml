import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsLoyaltyPromotions

// A switch of the loyalty programme with its label, by its path in the state's form.
Row {
    id: row
    required property LoyaltySettingsPanelState state
    required property string path
    property alias text: label.text
    spacing: TilloraTheme.spacingS
    StaffSwitch {
        id: toggle
        objectName: "loyaltySwitch_" + row.path
        anchors.verticalCenter: parent.verticalCenter
        checked: row.state.form[row.path] === true
        onToggled: row.state.setField(row.path, checked)
    }
    AppText {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, row.width - toggle.width - row.spacing)
        wrapMode: Text.Wrap
        textStyle: TilloraTheme.TitleSmall
    }
}
