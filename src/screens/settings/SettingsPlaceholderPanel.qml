pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// A section whose panel is not built yet: the frame with the section's name, and a card with its
// icon, its name, what it will hold and a short note.
SettingsPanelScaffold {
    id: panel
    objectName: "settingsPlaceholderPanel"
    required property SettingsPlaceholderPanelState state

    title: L10n.t(panel.state.label)
    refreshAction: () => panel.state.reload()

    SettingsStateView {
        anchors.fill: parent
        loading: panel.state.loading
        error: panel.state.failed ? panel.state.errorText : null
        onRetry: panel.state.reload()

        Flickable {
            anchors.fill: parent
            contentHeight: Math.max(height, card.height + 2 * TilloraTheme.spacingXl)
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            AppCard {
                id: card
                objectName: "settingsPlaceholderCard"
                x: (parent.width - width) / 2
                y: Math.max(TilloraTheme.spacingXl, (panel.height / 3 - height / 2))
                width: Math.min(520, panel.width - 2 * TilloraTheme.spacingXl)
                height: cardColumn.implicitHeight + 2 * padding
                padding: TilloraTheme.spacingXxl
                Column {
                    id: cardColumn
                    width: parent.width
                    spacing: TilloraTheme.spacingM
                    SettingsIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: panel.state.icon
                        size: TilloraTheme.placeholderGlyphSize
                        color: TilloraTheme.primary
                    }
                    AppText {
                        objectName: "settingsPlaceholderLabel"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: L10n.t(panel.state.label)
                        textStyle: TilloraTheme.TitleLarge
                        font.weight: Font.Bold
                    }
                    AppText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: L10n.t(panel.state.description)
                    }
                    AppText {
                        objectName: "settingsPlaceholderNote"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        muted: true
                        text: L10n.t("Phần cài đặt này sẽ được port native từ bản web hiện tại bằng cùng API backend.")
                    }
                }
            }
        }
    }
}
