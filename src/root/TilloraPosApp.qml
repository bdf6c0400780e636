import QtQuick
import Tillora.Core
import Tillora.Root
import Tillora.Widgets

// The root of the main window: above every page the window chrome, a safe area and the ring overlay;
// the home page follows the session state. The whole frame is rebuilt when low-end mode changes.
Item {
    id: app
    objectName: "tilloraPosApp"

    TilloraPosAppState {
        id: rootState
        objectName: "rootState"
        scope: rootScope
        window: app.Window.window
    }

    Connections {
        target: PerfMode
        function onLowEndChanged() {
            frame.active = false
            frame.active = true
        }
    }

    Loader {
        id: frame
        anchors.fill: parent
        sourceComponent: Component {
            Rectangle {
                color: TilloraTheme.pageBackground
                Behavior on color { ColorAnimation { duration: 200 } }

                WindowChrome {
                    anchors.fill: parent

                    // Pads every side but the top (no insets on a desktop window).
                    Item {
                        id: safeArea
                        anchors.fill: parent

                        RingOverlay {
                            anchors.fill: parent

                            Loader {
                                id: homePage
                                objectName: "homePage"
                                anchors.fill: parent
                                source: rootState.homeSource
                            }
                        }
                    }
                }
            }
        }
    }
}
