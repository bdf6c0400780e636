import QtQuick
import Tillora.Widgets

// A box of exactly the given size with its content centred: the picture kept in proportion and
// rounded, or the fallback when there is no picture or it cannot be loaded.
Item {
    id: root
    property url source
    property Component fallback
    property int kind: ThumbnailKind.Logo
    property real radius: 4

    implicitWidth: width
    implicitHeight: height
    clip: true

    AspectSafeImage {
        id: picture
        anchors.fill: parent
        source: root.source
        radius: root.radius
        visible: ready
    }

    Loader {
        anchors.centerIn: parent
        active: !picture.ready
        sourceComponent: root.fallback
    }
}
