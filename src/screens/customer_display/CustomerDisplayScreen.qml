pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Screens.CustomerDisplay

// What the guest sees: the advertisements alone (idle), beside the order or the payment card, or the
// paid banner alone. The advertisement canvas is one item in every mode, so its rotation goes on.
Rectangle {
    id: screen
    objectName: "customerDisplayScreen"
    required property CustomerDisplayScreenState state
    // Text and spacing grow with the screen: the 1280 x 800 layout is the unit.
    readonly property real unit: Math.max(0.8, Math.min(1.6, Math.min(width / 1280, height / 800)))
    readonly property bool paidBanner: state.mode === "payment" && state.paid
    readonly property real sideWidth: Math.round(width * 5 / 11)

    color: TilloraTheme.pageBackground

    AdCanvas {
        id: ads
        objectName: "adCanvas"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: screen.state.mode === "idle" ? parent.width : screen.sideWidth
        visible: !screen.paidBanner
        state: screen.state
        unit: screen.unit
    }

    OrderPanel {
        objectName: "orderPanel"
        visible: screen.state.mode === "order"
        anchors.left: ads.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        state: screen.state
        unit: screen.unit
    }

    Item {
        visible: screen.state.mode === "payment" && !screen.state.paid
        anchors.left: ads.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        PaymentCard {
            objectName: "paymentCard"
            anchors.centerIn: parent
            width: Math.min(430 * screen.unit, screen.width - 32, parent.width - 32)
            state: screen.state
            unit: screen.unit
        }
    }

    PaidBanner {
        objectName: "paidBanner"
        visible: screen.paidBanner
        anchors.fill: parent
        state: screen.state
        unit: screen.unit
    }
}
