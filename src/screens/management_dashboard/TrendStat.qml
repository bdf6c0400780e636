pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// A small caption over its value, right-aligned (the trend panel's "TB/KỲ" and "CAO NHẤT").
Column {
    id: stat
    property string caption
    property string value
    spacing: 2
    Text {
        anchors.right: parent.right
        text: stat.caption
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.captionTextSize
        font.weight: Font.Bold
        color: TilloraTheme.textMuted
        textFormat: Text.PlainText
    }
    Text {
        objectName: "trendStatValue"
        anchors.right: parent.right
        text: stat.value
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.denseTextSize
        font.weight: Font.Bold
        color: TilloraTheme.text
        textFormat: Text.PlainText
    }
}
