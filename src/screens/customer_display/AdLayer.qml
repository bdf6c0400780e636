pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CustomerDisplay

// One advertisement: a picture covering the area (decoded at 1280 wide) or a video. It fades in when
// it becomes the shown one and is ready; the hidden layer lets its media go once faded out.
Item {
    id: layer
    required property CustomerDisplayScreenState state
    property bool shown: false
    property string source: ""
    property bool video: false
    property bool loops: false
    property int serial: -1
    readonly property bool ready: video || picture.status === Image.Ready || picture.status === Image.Error

    function load(source, video, loops, serial) {
        layer.video = video
        layer.loops = loops
        layer.serial = serial
        layer.source = source
    }
    function clear() {
        source = ""
        serial = -1
    }

    opacity: shown && ready ? 1 : 0
    visible: opacity > 0
    z: shown ? 1 : 0
    Behavior on opacity {
        NumberAnimation { duration: 450 }
    }
    onOpacityChanged: if (opacity === 0 && !shown) clear()

    Image {
        id: picture
        anchors.fill: parent
        visible: !layer.video
        source: layer.video ? "" : layer.source
        sourceSize.width: 1280
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: false
    }

    // A repeater of one, not a Loader: Qt 6.4's Loader refuses a component bound to this file's ids.
    Repeater {
        model: layer.video && layer.source !== "" ? 1 : 0
        AdVideoPlayer {
            anchors.fill: parent
            file: layer.source
            loop: layer.loops
            onEnded: layer.state.adEnded(layer.serial)
        }
    }
}
