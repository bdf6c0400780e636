pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// One of the panel's two view toggles: filled in the accent colour when current, light grey otherwise.
T.AbstractButton {
    id: toggle
    property string iconName
    property bool current: false

    implicitWidth: row.implicitWidth + 2 * TilloraTheme.spacingL
    implicitHeight: TilloraTheme.buttonMinHeight
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    background: Rectangle {
        radius: TilloraTheme.buttonRadius
        color: toggle.current ? TilloraTheme.primary : TilloraTheme.pillMutedFill
        border.width: toggle.visualFocus ? 2 : 0
        border.color: TilloraTheme.fieldBorderFocused
    }
    contentItem: Item {}

    Row {
        id: row
        anchors.centerIn: parent
        spacing: TilloraTheme.spacingS
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: toggle.iconName
            size: 18
            color: toggle.current ? TilloraTheme.onPrimary : TilloraTheme.text
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: toggle.text
            textStyle: TilloraTheme.LabelLarge
            font.weight: Font.Bold
            color: toggle.current ? TilloraTheme.onPrimary : TilloraTheme.text
        }
    }
}
