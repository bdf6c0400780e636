pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A listing's or a SKU's picture with rounded corners; a grey box with a picture icon while it loads,
// when it fails and when the address is not a web address.
Rectangle {
    id: thumb
    property string source
    property real side: 46

    implicitWidth: side
    implicitHeight: side
    radius: 8
    color: TilloraTheme.fieldFill
    clip: true

    AppIcon {
        anchors.centerIn: parent
        visible: picture.status !== Image.Ready
        name: "image"
        size: thumb.side * 0.45
        color: TilloraTheme.textFaint
    }
    Image {
        id: picture
        anchors.fill: parent
        source: thumb.source.startsWith("http") ? thumb.source : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize.width: thumb.side * 2
        sourceSize.height: thumb.side * 2
        visible: status === Image.Ready
    }
}
