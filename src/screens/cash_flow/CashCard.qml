pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame

// A card: its title in bold above its lines.
FrameCard {
    id: card
    property string title
    default property alias lines: column.data

    implicitHeight: column.implicitHeight + 2 * TilloraTheme.spacingL

    Column {
        id: column
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingL
        width: card.width - 2 * TilloraTheme.spacingL
        spacing: 10
        AppText {
            width: parent.width
            text: card.title
            font.weight: Font.Bold
            textStyle: TilloraTheme.TitleSmall
            elide: Text.ElideRight
        }
    }
}
