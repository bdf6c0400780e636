pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CatalogueKiosk

// A notice with one button: staff are on their way, or thanks for paying.
DialogFrame {
    id: dialog
    objectName: "catalogueNoticeDialog"
    required property CatalogueNoticeDialogState state

    title: state.title
    preferredWidth: 440
    dismissOnScrim: true
    onDismissed: state.confirm()

    Column {
        width: parent.width
        spacing: TilloraTheme.spacingM
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: dialog.state.success
            name: "check"
            size: 48
            color: TilloraTheme.success
        }
        AppText {
            objectName: "catalogueNoticeMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: dialog.state.message
            textStyle: TilloraTheme.BodyLarge
        }
    }

    actions: [
        AppButton {
            objectName: "catalogueNoticeButton"
            text: dialog.state.buttonLabel
            onClicked: dialog.state.confirm()
        }
    ]
}
