pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// Why there are no tiles: the message in the error style, "Đổi địa chỉ Server" and, when offered,
// "Tải lại".
Rectangle {
    id: box
    property string text
    property bool offerReload: true
    signal reloadClicked()
    signal changeServerClicked()

    implicitHeight: column.implicitHeight + 2 * TilloraTheme.spacingXl
    radius: TilloraTheme.cardRadius
    color: TilloraTheme.errorContainer

    Column {
        id: column
        x: TilloraTheme.spacingXl
        y: TilloraTheme.spacingXl
        width: box.width - 2 * TilloraTheme.spacingXl
        spacing: TilloraTheme.spacingM

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "alert"
            size: 30
            color: TilloraTheme.error
        }
        AppText {
            objectName: "inlineErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: box.text
            textStyle: TilloraTheme.BodyLarge
            color: TilloraTheme.error
            wrapMode: Text.Wrap
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: TilloraTheme.spacingS
            AppButton {
                objectName: "changeServerButton"
                kind: AppButton.Outlined
                iconName: "settings"
                text: L10n.t("Đổi địa chỉ Server")
                onClicked: box.changeServerClicked()
            }
            AppButton {
                objectName: "reloadButton"
                visible: box.offerReload
                iconName: "refresh"
                text: L10n.t("Tải lại")
                onClicked: box.reloadClicked()
            }
        }
    }
}
