import QtQuick
import Tillora.Core

// The root of the main window: holds the home page that follows the session state.
Item {
    id: app
    objectName: "tilloraPosApp"

    Rectangle {
        anchors.fill: parent
        color: "#F4F6F9"
    }

    Item {
        id: homePage
        objectName: "homePage"
        anchors.fill: parent

        Column {
            anchors.centerIn: parent
            spacing: 12

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Tillora POS"
                font.pixelSize: 40
                font.weight: Font.Bold
                color: "#1B3A5C"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.t("Đang khởi động...")
                font.pixelSize: 18
                color: "#5B6B7F"
            }
        }
    }
}
