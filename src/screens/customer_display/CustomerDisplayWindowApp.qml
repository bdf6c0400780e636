pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Screens.CustomerDisplay

// The root of the customer-display process: the display screen over the whole window, and the hidden
// bar along its top edge that moves the window.
Item {
    id: app
    objectName: "customerDisplayWindowApp"
    required property CustomerDisplayScreenState state
    // The display process's window; none in screenshots.
    property SecondWindowPlacer placer: null

    CustomerDisplayScreen {
        anchors.fill: parent
        state: app.state
    }

    HiddenDragBar {
        objectName: "hiddenDragBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 36
        placer: app.placer
    }
}
