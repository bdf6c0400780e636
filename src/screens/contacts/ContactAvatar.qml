pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A partner's round avatar: the picture at `source` cropped to a circle, or the name's initial on a
// light teal circle when there is none or it does not load.
Item {
    id: avatar
    property string name
    property string initial: "?"
    property string source
    property real radius: 20

    width: 2 * radius
    height: 2 * radius

    Rectangle {
        anchors.fill: parent
        radius: avatar.radius
        color: TilloraTheme.primaryContainer
        visible: picture.status !== Image.Ready
        AppText {
            anchors.centerIn: parent
            text: avatar.initial
            color: TilloraTheme.stateTeal
            font.pixelSize: Math.round(0.72 * avatar.radius)
            font.weight: Font.Black
        }
    }
    Image {
        id: picture
        anchors.fill: parent
        visible: status === Image.Ready
        source: avatar.source
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: Math.round(4 * avatar.radius)
        asynchronous: true
        smooth: false
    }
}
