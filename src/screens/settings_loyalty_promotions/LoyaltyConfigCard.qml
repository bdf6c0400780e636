import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SettingsLoyaltyPromotions

// A titled card of the loyalty programme; its items stack under the title.
AppCard {
    id: card
    property string title
    default property alias items: column.data
    implicitHeight: column.implicitHeight + 2 * padding
    Column {
        id: column
        width: card.width - 2 * card.padding
        spacing: TilloraTheme.spacingM
        PromotionSectionTitle { text: card.title; bottomPadding: 0 }
    }
}
