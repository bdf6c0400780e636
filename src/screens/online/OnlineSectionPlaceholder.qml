pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// A section still to come (orders, product links, reconciliation, channel set-up, chat): its name
// and icon, and a note that it is not here yet.
Item {
    id: placeholder
    property string title
    property string iconName

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * TilloraTheme.spacingXl, 420)
        spacing: TilloraTheme.spacingM

        AppText {
            objectName: "onlineSectionTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.title
            font.pixelSize: TilloraTheme.titleMedium
            font.weight: Font.Black
        }
        OnlineEmpty {
            anchors.horizontalCenter: parent.horizontalCenter
            icon: placeholder.iconName
            text: L10n.t("Mục này sẽ có ở bản cập nhật sau.")
        }
    }
}
