import QtQuick
import Tillora.Core

// The root of the customer-display process.
Item {
    objectName: "customerDisplayWindowApp"

    Rectangle {
        anchors.fill: parent
        color: "#0F2238"
    }
    Text {
        anchors.centerIn: parent
        text: L10n.t("Xin chào quý khách")
        font.pixelSize: 48
        color: "white"
    }
}
