pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets

// Where the messenger's banner floats: above the bottom edge, centred, over everything. A press on
// the banner closes it; its button runs the banner's action. While a dialog is open the banner moves
// up under the window's top strip and lets presses through, so it never lies over a dialog's actions.
Item {
    id: host
    required property AppMessenger messenger
    // The layer the dialogs are shown in; none: no dialog to keep clear of.
    property Item dialogLayer: null
    readonly property bool overDialog: dialogLayer !== null && dialogLayer.children.length > 0

    // Made with the first banner and kept: a start makes none of it.
    MadeOnDemand { part: toastPart; into: host; when: host.messenger.shown }

    Component {
        id: toastPart
        AppToast {
            id: toast
            objectName: "appToast"
            // False until made, so the first banner rises and fades in like the later ones.
            property bool built: false
            readonly property bool up: built && host.messenger.shown
            anchors.horizontalCenter: parent.horizontalCenter
            // Only the short rise is animated: the place follows the host at once, so an appearing toast
            // never sweeps across the window (taking the presses meant for what lies in its path).
            y: host.overDialog ? TilloraTheme.dialogTop(host.height, host.height) + TilloraTheme.spacingS
                               : host.height - height - TilloraTheme.spacingXl
            passThrough: host.overDialog
            transform: Translate {
                y: toast.up ? 0 : (host.overDialog ? -TilloraTheme.spacingL : TilloraTheme.spacingL)
                Behavior on y { NumberAnimation { duration: TilloraTheme.pageTransitionDuration / 2; easing.type: Easing.OutCubic } }
            }
            width: Math.min(implicitWidth, host.width - 2 * TilloraTheme.spacingL)
            opacity: toast.up ? 1 : 0
            visible: opacity > 0
            title: host.messenger.title
            body: host.messenger.body
            isError: host.messenger.isError
            actionLabel: host.messenger.actionLabel
            onActionTriggered: host.messenger.triggerAction()
            onTapped: host.messenger.dismiss()

            Behavior on opacity { NumberAnimation { duration: TilloraTheme.pageTransitionDuration / 2 } }
            Component.onCompleted: toast.built = true
        }
    }
}
