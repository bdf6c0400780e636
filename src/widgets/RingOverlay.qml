import QtQuick
import Tillora.Core

// The page under the ringing overlay. While the close button waits for its second press, a toast sits
// at 18 % of the height without catching input.
Item {
    id: overlay
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        objectName: "closeConfirmToast"
        visible: RingController.closeConfirm
        z: 10
        anchors.horizontalCenter: parent.horizontalCenter
        y: overlay.height * 0.18 - height / 2
        width: toastColumn.width + 40
        height: toastColumn.height + 24
        radius: 12
        color: "#E6202634"
        Column {
            id: toastColumn
            anchors.centerIn: parent
            spacing: 4
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                // Shown as it is in every language: the English line follows.
                text: "Bấm thêm 1 lần nữa để tắt app"
                color: "white"
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Press the close button again to quit the app"
                color: "#D0D6E0"
                font.pixelSize: 13
            }
        }
    }
}
