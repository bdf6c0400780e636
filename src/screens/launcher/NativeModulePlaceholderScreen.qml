pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Launcher

// A module without a screen of its own yet: its label beside the back button, and a card with its
// icon, its label and a short note.
ScreenFrame {
    id: screen
    objectName: "modulePlaceholderScreen"
    required property NativeModulePlaceholderScreenState state
    contentWidth: 720

    Row {
        spacing: TilloraTheme.spacingM
        AppIconButton {
            objectName: "placeholderBack"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "back"
            toolTip: L10n.t("Quay lại")
            onClicked: screen.state.close()
        }
        AppText {
            objectName: "placeholderTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: screen.state.label
            textStyle: TilloraTheme.TitleLarge
        }
    }

    AppCard {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(520, parent.width)
        height: card.implicitHeight + 2 * padding
        padding: TilloraTheme.spacingXxl
        Column {
            id: card
            width: parent.width
            spacing: TilloraTheme.spacingM
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: screen.state.icon
                font.pixelSize: TilloraTheme.placeholderGlyphSize
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: screen.state.label
                textStyle: TilloraTheme.TitleLarge
                font.weight: Font.Bold
            }
            AppText {
                objectName: "placeholderNote"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                muted: true
                text: L10n.t("Module này sẽ được port native từ bản web hiện tại bằng cùng API backend.")
            }
        }
    }
}
