pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// The page under the ringing overlay. While the close button waits for its second press, a toast sits
// at 18 % of the height without catching input.
Item {
    id: overlay
    default property alias content: holder.data

    RingOverlayState { id: ring }

    Item {
        id: holder
        anchors.fill: parent
    }

    AppToast {
        objectName: "closeConfirmToast"
        visible: ring.closeConfirm
        enabled: false
        z: 10
        anchors.horizontalCenter: parent.horizontalCenter
        y: overlay.height * 0.18 - height / 2
        // Shown as it is in every language: the English line follows.
        title: "Bấm thêm 1 lần nữa để tắt app"
        body: "Press the close button again to quit the app"
    }
}
