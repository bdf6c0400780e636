pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Pos

// A table card's marks, made only for a card that shows one: the corner icon (the call's bell, or the
// card while the bill waits for payment) and, for guests' orders waiting for staff, a bell in an amber
// badge at the top left.
Item {
    id: marks
    required property TableCard card

    AppIcon {
        objectName: "cornerIcon_" + marks.card.code
        visible: marks.card.cornerIcon !== ""
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 6
        name: marks.card.cornerIcon === "payment" ? "card" : marks.card.cornerIcon
        size: 16
        color: marks.card.cornerColor
    }

    Rectangle {
        objectName: "guestOrderMark_" + marks.card.code
        visible: marks.card.guestOrderWaiting
        x: 4
        y: 4
        width: marks.card.compact ? 18 : 22
        height: width
        radius: width / 2
        color: TilloraTheme.stateAmber
        border.width: 1
        border.color: TilloraTheme.surface
        AppIcon {
            anchors.centerIn: parent
            name: "bell"
            size: parent.width - 6
            color: TilloraTheme.text
        }
    }
}
