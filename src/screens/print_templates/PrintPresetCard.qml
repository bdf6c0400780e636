pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One bill preset: icon, title and subtitle; the selected one in the accent colour.
AppCard {
    id: card
    property var preset: ({})
    interactive: true
    padding: TilloraTheme.spacingM
    implicitHeight: content.implicitHeight + 2 * padding

    Column {
        id: content
        width: parent.width
        spacing: TilloraTheme.spacingXs
        AppIcon {
            name: card.preset.icon ?? ""
            size: 20
            color: card.selected ? TilloraTheme.primary : TilloraTheme.textMuted
        }
        AppText {
            width: parent.width
            text: L10n.t(card.preset.title ?? "")
            font.weight: Font.Bold
            color: card.selected ? TilloraTheme.primary : TilloraTheme.text
            elide: Text.ElideRight
        }
        AppText {
            width: parent.width
            text: L10n.t(card.preset.subtitle ?? "")
            textStyle: TilloraTheme.BodySmall
            muted: true
            wrapMode: Text.Wrap
        }
    }
}
