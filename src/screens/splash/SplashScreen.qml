import QtQuick
import Tillora.Core
import Tillora.Widgets

// Shown while the session reads its preferences.
Item {
    objectName: "SplashScreen"

    DragToMoveArea {
        anchors.left: parent.left
        anchors.top: parent.top
        width: parent.width - 146
        height: 62
    }

    AppLoadingView {
        anchors.fill: parent
        message: L10n.revision >= 0 ? L10n.t("Đang khởi động...") : ""
    }
}
