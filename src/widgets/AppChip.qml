pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A small pill with a label and an optional icon: neutral, in the accent colour, or the error colour.
Rectangle {
    id: chip
    enum Tone { Neutral, Accent, Danger }
    property string text
    property string iconName
    property int tone: AppChip.Neutral

    readonly property color foreground: tone === AppChip.Accent ? TilloraTheme.primary
                                        : tone === AppChip.Danger ? TilloraTheme.error : TilloraTheme.text

    implicitWidth: row.implicitWidth + 2 * TilloraTheme.spacingM
    implicitHeight: TilloraTheme.chipHeight
    radius: height / 2
    color: tone === AppChip.Accent ? TilloraTheme.primaryContainer : TilloraTheme.fieldFill
    border.width: 1
    border.color: tone === AppChip.Neutral ? TilloraTheme.cardBorder : chip.foreground

    Row {
        id: row
        anchors.centerIn: parent
        spacing: TilloraTheme.spacingXs
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.iconName !== ""
            name: chip.iconName
            size: 16
            color: chip.foreground
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textStyle: TilloraTheme.LabelMedium
            color: chip.foreground
        }
    }
}
