pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// An item's picture, 46 square with rounded corners, decoded at 92 wide; a grey box without one or
// when it fails to load.
Rectangle {
    id: thumb
    property string source

    implicitWidth: 46
    implicitHeight: 46
    radius: 8
    color: TilloraTheme.trackFill
    clip: true

    Image {
        id: picture
        objectName: "menuThumbImage"
        anchors.fill: parent
        visible: thumb.source !== "" && status !== Image.Error
        source: thumb.source
        sourceSize.width: 92
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        smooth: false
        cache: true
    }
}
