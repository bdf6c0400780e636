pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame

// A card of the database tab: icon and title, a grey description, then its body; at least 286 high.
FrameCard {
    id: card
    property string iconName
    property string title
    property string description
    default property alias body: bodyColumn.data

    implicitHeight: Math.max(286, column.implicitHeight + 2 * TilloraTheme.spacingL)

    Column {
        id: column
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingL
        width: card.width - 2 * TilloraTheme.spacingL
        spacing: TilloraTheme.spacingS
        Row {
            spacing: TilloraTheme.spacingS
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: card.iconName
                color: TilloraTheme.primary
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                width: column.width - TilloraTheme.iconSize - TilloraTheme.spacingS
                text: card.title
                textStyle: TilloraTheme.TitleSmall
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
        }
        AppText {
            width: parent.width
            text: card.description
            muted: true
            wrapMode: Text.Wrap
        }
        Column {
            id: bodyColumn
            width: parent.width
            spacing: TilloraTheme.spacingS
        }
    }
}
