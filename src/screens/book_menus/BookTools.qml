pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Screens.BookMenus

// The tools of the editor, from the top: the book card, the page card and the buttons' card, which
// takes the height left (the column scrolls when even its least does not fit).
Flickable {
    id: tools
    objectName: "bookTools"
    required property BookMenuPanelState state
    property real gap: 10

    readonly property real hotspotMinHeight: 320
    contentWidth: width
    contentHeight: column.height
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height

    Column {
        id: column
        width: tools.width
        spacing: tools.gap

        BookCard {
            id: bookCard
            width: parent.width
            state: tools.state
        }
        BookPageCard {
            id: pageCard
            width: parent.width
            state: tools.state
        }
        HotspotCard {
            width: parent.width
            height: Math.max(tools.hotspotMinHeight, tools.height - bookCard.height - pageCard.height - 2 * tools.gap)
            state: tools.state
        }
    }
}
