pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// One station of the bar (a delegate of the stations' model): filled in the accent colour when selected, light grey otherwise; a badge
// with the tickets still to be made, and a red edge with "n trễ" while some are late.
T.AbstractButton {
    id: button
    required property string key
    required property string label
    required property bool selected
    required property int activeCount
    required property int lateCount
    required property string lateText

    readonly property color foreground: selected ? TilloraTheme.onPrimary : TilloraTheme.text

    implicitHeight: TilloraTheme.touchTarget
    implicitWidth: implicitContentWidth + 2 * TilloraTheme.spacingL
    hoverEnabled: true

    background: Rectangle {
        radius: height / 2
        color: button.selected ? TilloraTheme.primary : TilloraTheme.pillMutedFill
        border.width: button.lateCount > 0 ? 2 : 0
        border.color: TilloraTheme.error
    }

    // No ids inside: contentItem is a deferred property.
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: TilloraTheme.spacingS
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.bodyMedium
                font.weight: Font.DemiBold
                color: button.foreground
                textFormat: Text.PlainText
            }
            Rectangle {
                objectName: "stationBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: button.activeCount > 0
                width: Math.max(height, children[0].implicitWidth + 10)
                height: 22
                radius: 11
                color: button.selected ? TilloraTheme.onPrimary : TilloraTheme.primary
                Text {
                    anchors.centerIn: parent
                    text: button.activeCount
                    font.family: TilloraTheme.monoFontFamily
                    font.pixelSize: TilloraTheme.labelMedium
                    font.weight: Font.Bold
                    color: button.selected ? TilloraTheme.primary : TilloraTheme.onPrimary
                }
            }
            Text {
                objectName: "stationLate"
                anchors.verticalCenter: parent.verticalCenter
                visible: button.lateCount > 0
                text: button.lateText
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.labelMedium
                font.weight: Font.Bold
                color: button.selected ? TilloraTheme.onPrimary : TilloraTheme.error
                textFormat: Text.PlainText
            }
        }
    }
}
