pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One page image, loaded over the network and cropped to cover the page box, on a soft shadow.
// A page that cannot be loaded shows a crossed-out picture instead; it is still turned and counted.
Item {
    id: page
    property url source

    Rectangle {
        x: 0
        y: 3
        width: parent.width
        height: parent.height
        radius: 4
        color: TilloraTheme.cardShadow
    }
    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.surface
    }
    Image {
        id: image
        objectName: "bookPageImage"
        anchors.fill: parent
        source: page.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        clip: true
    }
    AppIcon {
        objectName: "bookPagePlaceholder"
        anchors.centerIn: parent
        visible: image.status === Image.Error || image.status === Image.Null
        name: "image-off"
        size: 40
        color: TilloraTheme.textFaint
    }
}
