pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.Online

// Waiting for the seller to agree in the browser: a running bar and the hint while pending, the reason
// once the attempt ended; the address to copy when the browser did not open. Not dismissed by a press
// beside it; its one button closes it.
DialogFrame {
    id: dialog
    objectName: "onlineConnectWaitDialog"
    required property OnlineConnectWaitDialogState state

    title: state.title
    preferredWidth: 420
    dismissOnScrim: false
    onDismissed: state.cancel()

    Item {
        objectName: "onlineConnectWaitBar"
        width: parent.width
        height: 4
        visible: !dialog.state.ended
        clip: true
        Rectangle {
            anchors.fill: parent
            radius: 2
            color: TilloraTheme.trackFill
        }
        Rectangle {
            id: runner
            width: parent.width / 3
            height: parent.height
            radius: 2
            color: OnlineVocabulary.accent
            NumberAnimation on x {
                from: -runner.width
                to: dialog.width
                duration: 1400
                loops: Animation.Infinite
                running: runner.visible && !TilloraTheme.lowEnd
            }
        }
    }
    AppText {
        objectName: "onlineConnectWaitMessage"
        width: parent.width
        wrapMode: Text.Wrap
        text: dialog.state.message
    }
    AppText {
        width: parent.width
        visible: dialog.state.offerCopy
        wrapMode: Text.Wrap
        muted: true
        text: L10n.t("Không tự mở được trình duyệt — sao chép liên kết và mở tay:")
    }
    AppButton {
        objectName: "onlineConnectCopyLink"
        visible: dialog.state.offerCopy
        kind: AppButton.Outlined
        text: L10n.t("Sao chép liên kết uỷ quyền")
        onClicked: dialog.state.copyLink()
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: dialog.state.closeLabel
            onClicked: dialog.state.cancel()
        }
    ]
}
