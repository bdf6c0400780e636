pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One payment method on the guests' payment page: a large tappable card with its icon and name.
AppCard {
    id: card
    required property string iconName
    required property string label

    height: 150
    interactive: enabled
    opacity: enabled ? 1 : TilloraTheme.disabledOpacity

    Column {
        anchors.centerIn: parent
        spacing: TilloraTheme.spacingM
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 32
            color: TilloraTheme.primaryContainer
            AppIcon {
                anchors.centerIn: parent
                name: card.iconName
                size: 32
                color: TilloraTheme.primary
            }
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.label
            textStyle: TilloraTheme.TitleLarge
            font.weight: Font.Bold
        }
    }
}
