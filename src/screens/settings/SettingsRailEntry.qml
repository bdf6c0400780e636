pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// One section in the side rail: its icon, its label in bold above its description (two lines at
// most). The current one is tinted, with icon and label in the accent colour.
T.AbstractButton {
    id: entry
    required property var section
    property bool current: false

    implicitHeight: row.implicitHeight + 2 * TilloraTheme.spacingM
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    background: Rectangle {
        x: TilloraTheme.spacingS
        width: entry.width - 2 * TilloraTheme.spacingS
        height: entry.height
        radius: TilloraTheme.buttonRadius
        color: entry.current ? TilloraTheme.primaryContainer
             : entry.down ? TilloraTheme.pressedTint : entry.hovered ? TilloraTheme.hoverTint : "transparent"
        border.width: entry.visualFocus ? 2 : 0
        border.color: TilloraTheme.fieldBorderFocused
    }
    contentItem: Item {}

    Row {
        id: row
        x: TilloraTheme.spacingS + TilloraTheme.spacingM
        y: TilloraTheme.spacingM
        width: entry.width - 2 * x
        spacing: TilloraTheme.spacingM
        Item {
            width: 24
            height: 24
            SettingsIcon {
                anchors.centerIn: parent
                name: entry.section.icon
                size: 20
                color: entry.current ? TilloraTheme.primary : TilloraTheme.textMuted
            }
        }
        Column {
            width: row.width - 24 - row.spacing
            spacing: 2
            AppText {
                width: parent.width
                text: L10n.t(entry.section.label)
                textStyle: TilloraTheme.LabelLarge
                font.weight: Font.ExtraBold
                color: entry.current ? TilloraTheme.primary : TilloraTheme.text
                elide: Text.ElideRight
            }
            AppText {
                width: parent.width
                text: L10n.t(entry.section.description)
                textStyle: TilloraTheme.LabelSmall
                muted: true
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
