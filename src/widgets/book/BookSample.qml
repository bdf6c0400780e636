pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Book

// The gallery's picture book (scripts/shot book/sample, book/sample:mid-turn). Sample texts are not
// user texts and are not translated.
Rectangle {
    id: sample
    objectName: "bookSample"
    required property BookSampleState state
    color: TilloraTheme.pageBackground

    BookPageController { id: jumps }

    BookPageView {
        id: book
        anchors.fill: parent
        anchors.margins: TilloraTheme.spacingL
        book: sample.state.book
        baseUrl: sample.state.baseUrl
        idKey: "sku_id"
        controller: jumps
        onHotspotTapped: itemId => sample.state.pickItem(itemId)
        overlay: Component {
            AppButton {
                property int pageIndex
                text: "#" + (pageIndex + 1)
            }
        }
    }

    // A turn held part-way, as a finger would hold it; held again whenever the page box changes size.
    function holdTurn() {
        const width = book.turnState.pageBox.width
        if (state.heldProgress <= 0 || width <= 0)
            return
        book.turnState.startDrag()
        book.turnState.updateDrag(-1, width)
        book.turnState.updateDrag(-(state.heldProgress * width - 1), width)
    }
    Connections {
        target: book.turnState
        function onBoxChanged() { sample.holdTurn() }
    }
    Component.onCompleted: holdTurn()
}
