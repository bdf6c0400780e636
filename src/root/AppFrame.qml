pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets

// What every page of the main window sits in, from the outside in: the window chrome, a safe area,
// the ring overlay, then the shell: the page stack (mirroring the navigator), the dialog layer above
// it and the messenger's banner above all. Page transitions take the theme's duration, or the page's
// own fade (none in low-end mode); the first page, and the one that follows the splash, show at once. The stack is the
// template's: the styled controls would be loaded for it alone at every start.
Item {
    id: frame
    objectName: "appFrame"
    required property AppShell shell

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    WindowChrome {
        anchors.fill: parent
        buttonsShown: !frame.shell.navigator.guestPage

        // Pads every side but the top (no insets on a desktop window).
        Item {
            id: safeArea
            anchors.fill: parent

            RingOverlay {
                anchors.fill: parent

                T.StackView {
                    id: pages
                    objectName: "pages"
                    anchors.fill: parent

                    readonly property int duration: TilloraTheme.pageTransitionDuration
                    // The moving page's own fade (the guests' kiosk pages), 0 for the house's slide;
                    // set before each move. None in low-end mode either.
                    property int fadeMs: 0
                    readonly property bool fading: fadeMs > 0
                    readonly property int moveDuration: fading ? (TilloraTheme.lowEnd ? 0 : fadeMs) : duration

                    pushEnter: Transition {
                        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: pages.moveDuration }
                        NumberAnimation { property: "x"; from: pages.fading ? 0 : 24; to: 0; duration: pages.moveDuration; easing.type: Easing.OutCubic }
                    }
                    // A fading page comes in over the one below, which stays until it is covered.
                    pushExit: Transition {
                        NumberAnimation { property: "opacity"; from: 1; to: pages.fading ? 1 : 0; duration: pages.moveDuration }
                    }
                    popEnter: Transition {
                        NumberAnimation { property: "opacity"; from: pages.fading ? 1 : 0; to: 1; duration: pages.moveDuration }
                    }
                    popExit: Transition {
                        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: pages.moveDuration }
                        NumberAnimation { property: "x"; from: 0; to: pages.fading ? 0 : 24; duration: pages.moveDuration; easing.type: Easing.InCubic }
                    }
                    replaceEnter: Transition {
                        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: pages.duration }
                    }
                    replaceExit: Transition {
                        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: pages.duration }
                    }

                    Connections {
                        target: frame.shell.navigator
                        function onPushed(item: Item, fadeMs: int) {
                            pages.fadeMs = fadeMs
                            pages.push(item)
                        }
                        function onPopped(fadeMs: int) {
                            pages.fadeMs = fadeMs
                            pages.pop()
                        }
                        function onPoppedTo(item: Item, fadeMs: int) {
                            pages.fadeMs = fadeMs
                            pages.pop(item)
                        }
                        function onReplaced(item: Item) {
                            pages.fadeMs = 0
                            const first = pages.depth === 0
                                || (pages.currentItem !== null && pages.currentItem.objectName === "splashScreen")
                            if (first)
                                pages.replace(null, item, T.StackView.Immediate)
                            else
                                pages.replace(null, item)
                        }
                    }

                    Component.onCompleted: {
                        const items = frame.shell.navigator.items()
                        if (items.length > 0)
                            pages.push(items, T.StackView.Immediate)
                    }
                }

                Item {
                    id: dialogLayer
                    objectName: "dialogLayer"
                    anchors.fill: parent
                    Component.onCompleted: frame.shell.attachDialogLayer(dialogLayer)
                }

                AppToastHost {
                    anchors.fill: parent
                    messenger: frame.shell.messenger
                    dialogLayer: dialogLayer
                }
            }
        }
    }
}
