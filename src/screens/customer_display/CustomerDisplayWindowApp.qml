pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Screens.CustomerDisplay

// The root of the customer-display process: the display screen over the whole window.
Item {
    id: app
    objectName: "customerDisplayWindowApp"
    required property CustomerDisplayScreenState state

    CustomerDisplayScreen {
        anchors.fill: parent
        state: app.state
    }
}
