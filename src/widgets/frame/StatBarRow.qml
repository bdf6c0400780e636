pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets.Frame

// One labelled horizontal bar: the label, a track filled from the left up to the fraction (`fraction`
// when given, else value / maximum; clamped to 0..1), and the value text (light grey when `muted`).
Item {
    id: row
    property string label
    property real value: 0
    property real maximum: 0
    // NaN: not given.
    property real fraction: NaN
    property color barColor: TilloraTheme.primary
    property string valueText
    property bool muted: false

    readonly property real shownFraction: FrameRules.statBarFraction(value, maximum, fraction)

    implicitWidth: 360
    implicitHeight: 24

    RowLayout {
        anchors.fill: parent
        spacing: TilloraTheme.spacingM

        Text {
            Layout.preferredWidth: 96
            text: row.label
            font.family: TilloraTheme.fontFamily
            font.pixelSize: TilloraTheme.denseTextSize
            color: TilloraTheme.text
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
        }
        Rectangle {
            id: track
            objectName: "statBarTrack"
            Layout.fillWidth: true
            implicitHeight: 12
            radius: 6
            color: TilloraTheme.trackFill
            Rectangle {
                objectName: "statBarFill"
                width: track.width * row.shownFraction
                height: parent.height
                radius: 6
                color: row.barColor
                visible: width > 0
            }
        }
        Text {
            Layout.preferredWidth: 96
            text: row.valueText
            font.family: TilloraTheme.fontFamily
            font.pixelSize: TilloraTheme.denseTextSize
            font.weight: Font.DemiBold
            color: row.muted ? TilloraTheme.textFaint : TilloraTheme.text
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
        }
    }
}
