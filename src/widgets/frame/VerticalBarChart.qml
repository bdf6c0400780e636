pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Tillora.Core
import Tillora.Widgets.Frame

// Bars side by side, sharing the width and standing on one line. `barData`: a list of BarDatum (or of
// objects with its keys: value, valueLabel, label, tooltip). No data, or values adding up to 0 or
// less, shows `emptyText` instead. The bars of the largest value (at least 1) are highlighted.
Item {
    id: chart
    property var barData: []
    property string emptyText

    readonly property var layout: FrameRules.barChart(barData)

    implicitHeight: 190
    implicitWidth: 320

    Text {
        objectName: "chartEmptyText"
        anchors.verticalCenter: parent.verticalCenter
        width: chart.width
        visible: chart.layout.empty
        text: chart.emptyText
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.denseTextSize
        color: TilloraTheme.textFaint
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }

    Row {
        anchors.fill: parent
        visible: !chart.layout.empty

        Repeater {
            // By count: new values of as many bars update the bars in place instead of making them anew.
            model: chart.layout.empty ? 0 : chart.barData.length

            Item {
                id: slot
                required property int index
                readonly property var modelData: chart.barData[index] ?? ({})
                readonly property var shape: chart.layout.bars[index]
                readonly property bool highlighted: shape.highlighted
                readonly property real share: shape.share
                objectName: "chartBar_" + index
                width: chart.width / Math.max(1, chart.barData.length)
                height: chart.height

                Text {
                    id: valueLabel
                    anchors.top: parent.top
                    width: parent.width
                    height: 16
                    visible: slot.shape.showsValueLabel
                    text: slot.modelData.valueLabel ?? ""
                    font.family: TilloraTheme.fontFamily
                    font.pixelSize: TilloraTheme.captionTextSize
                    font.weight: Font.DemiBold
                    color: slot.highlighted ? TilloraTheme.primary : TilloraTheme.textMuted
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 6
                    textFormat: Text.PlainText
                }
                Item {
                    id: area
                    objectName: "chartBarArea"
                    anchors.top: valueLabel.bottom
                    anchors.bottom: label.top
                    anchors.topMargin: 2
                    anchors.bottomMargin: 4
                    width: parent.width

                    // Rounded at the top only: the bottom corners lie below the clip.
                    Item {
                        objectName: "chartBarFill"
                        anchors.bottom: parent.bottom
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.max(4, Math.min(36, parent.width * 0.6))
                        height: area.height * slot.share
                        clip: true
                        Rectangle {
                            width: parent.width
                            height: parent.height + radius
                            radius: 4
                            color: slot.shape.stub ? TilloraTheme.chartStub
                                   : slot.highlighted ? TilloraTheme.primary : Qt.alpha(TilloraTheme.primary, 0.55)
                        }
                    }
                }
                Text {
                    id: label
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 14
                    text: slot.modelData.label ?? ""
                    font.family: TilloraTheme.fontFamily
                    font.pixelSize: TilloraTheme.captionTextSize
                    color: TilloraTheme.textFaint
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 6
                    textFormat: Text.PlainText
                }

                HoverHandler { id: hover }
                Controls.ToolTip.visible: hover.hovered && (slot.modelData.tooltip ?? "") !== ""
                Controls.ToolTip.text: slot.modelData.tooltip ?? ""
                Controls.ToolTip.delay: 300
            }
        }
    }
}
