pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// A sales module's switch row: its icon (accent when on), the title in bold over a small grey subtitle,
// and the switch at the right; greyed and still when disabled.
Item {
    id: row
    property string iconName
    property string title
    property string subtitle
    property bool checked: false
    signal toggled(bool on)

    implicitHeight: Math.max(layout.implicitHeight, TilloraTheme.buttonMinHeight)
    opacity: enabled ? 1 : TilloraTheme.disabledOpacity

    RowLayout {
        id: layout
        anchors.fill: parent
        spacing: TilloraTheme.spacingM
        AppIcon {
            Layout.alignment: Qt.AlignVCenter
            name: row.iconName
            color: row.checked ? TilloraTheme.primary : TilloraTheme.textMuted
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.title
                wrapMode: Text.Wrap
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.bodyLarge
                font.weight: Font.Bold
                color: TilloraTheme.text
                textFormat: Text.PlainText
            }
            Text {
                Layout.fillWidth: true
                text: row.subtitle
                wrapMode: Text.Wrap
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.bodySmall
                color: TilloraTheme.textMuted
                textFormat: Text.PlainText
            }
        }
        StaffSwitch {
            objectName: row.objectName + "Switch"
            Layout.alignment: Qt.AlignVCenter
            enabled: row.enabled
            checked: row.checked
            onToggled: row.toggled(checked)
        }
    }
}
