pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A titled section of the editor pane: the title in small, heavy grey letters, then its views.
Column {
    id: section
    property string title
    default property alias content: holder.data
    spacing: 9

    AppText {
        text: section.title.toUpperCase()
        textStyle: TilloraTheme.LabelSmall
        font.weight: Font.Black
        font.letterSpacing: 0.6
        muted: true
    }
    Column {
        id: holder
        width: section.width
        spacing: TilloraTheme.spacingS
    }
}
