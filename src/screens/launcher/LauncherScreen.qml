import QtQuick
import Tillora.Core
import Tillora.Widgets

// Entry screen; its content comes with the sign-in flow.
Item {
    objectName: "LauncherScreen"

    Component.onCompleted: rootScope.markScreen("launcher")

    DragToMoveArea {
        anchors.left: parent.left
        anchors.top: parent.top
        width: parent.width - 146
        height: 62

        Image {
            x: 24
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/assets/brand/TilloraLogo.png"
            height: 30
            fillMode: Image.PreserveAspectFit
        }
    }

    Text {
        anchors.centerIn: parent
        text: L10n.revision >= 0 ? L10n.t("Chọn phân hệ") : ""
        font.pixelSize: 24
        font.weight: Font.DemiBold
        color: TilloraTheme.text
    }
}
