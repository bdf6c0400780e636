pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Root

// The root of the main window: the frame with the shell of the pages; the home page follows the
// session state (the state opens it through the navigator).
Item {
    id: app
    objectName: "tilloraPosApp"
    required property TilloraPosAppState state

    AppFrame {
        anchors.fill: parent
        shell: app.state.shell
    }
}
