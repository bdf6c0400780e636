pragma ComponentBehavior: Bound
import QtQuick

// A picture that keeps the previous one on screen while a changed address loads, decoded at
// `decodeWidth`; `failed` when there is nothing to show (no address, or it cannot be loaded).
Item {
    id: root
    property string source
    property int decodeWidth: 172
    readonly property bool failed: source === "" || shown.status === Image.Error
                                   || (shown.status === Image.Null && next.status === Image.Error)
    // The one on screen, and the one loading behind it.
    property Image shown: first
    property Image next: second

    Component.onCompleted: {
        if (source !== "")
            root.next.source = source
    }
    onSourceChanged: {
        if (source === "") {
            first.source = ""
            second.source = ""
            return
        }
        root.next.source = source
    }

    Image {
        id: first
        objectName: "menuKeptPictureA"
        anchors.fill: parent
        visible: root.shown === first && status === Image.Ready && root.source !== ""
        sourceSize.width: root.decodeWidth
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        smooth: false
        onStatusChanged: root.settle(first)
    }
    Image {
        id: second
        objectName: "menuKeptPictureB"
        anchors.fill: parent
        visible: root.shown === second && status === Image.Ready && root.source !== ""
        sourceSize.width: root.decodeWidth
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        smooth: false
        onStatusChanged: root.settle(second)
    }

    // The loading one takes the screen once ready (or failed: then the fallback shows).
    function settle(image: Image) {
        if (image !== root.next || String(image.source) === "")
            return
        if (image.status === Image.Ready || image.status === Image.Error) {
            const old = root.shown
            root.shown = image
            root.next = old
        }
    }
}
