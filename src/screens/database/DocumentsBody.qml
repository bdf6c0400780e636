pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Database

// The documents library: the search field, then the first load's spinner, its error with a retry,
// the empty text, or the grid of cards (at most 280 wide, 160 high). Pulled down past the top: reloads.
Item {
    id: body
    objectName: "documentsBody"
    required property DocumentsBodyState state

    Timer {
        interval: 0
        running: true
        onTriggered: body.state.start()
    }

    AppTextField {
        id: search
        objectName: "documentsSearch"
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingM
        width: parent.width - 2 * TilloraTheme.spacingL
        iconName: "search"
        placeholderText: L10n.t("Tìm tài liệu…")
        text: body.state.query
        onTextChanged: body.state.editQuery(text)
        onAccepted: body.state.submitQuery()
    }
    Rectangle {
        id: divider
        anchors.top: search.bottom
        anchors.topMargin: TilloraTheme.spacingM
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }

    ListBody {
        id: area
        anchors.top: divider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        name: "documents"
        spinnerSize: 26
        view: body.state.bodyView
        errorText: body.state.errorMessage
        emptyText: L10n.t("Chưa có tài liệu nào.\nẢnh hóa đơn khoản chi và file các nghiệp vụ sẽ tự xuất hiện tại đây.")
        onRetry: body.state.reload()

        GridView {
            id: grid
            objectName: "documentsGrid"
            // The grid is 14 wider than the cards' area: every cell carries its gap on the right.
            readonly property int columns: Math.max(1, Math.ceil(width / (280 + 14)))
            anchors.fill: parent
            anchors.margins: TilloraTheme.spacingL
            anchors.rightMargin: TilloraTheme.spacingL - 14
            clip: true
            cellWidth: Math.floor(width / columns)
            cellHeight: 160 + 14
            model: body.state.files
            boundsBehavior: Flickable.DragAndOvershootBounds
            onDragEnded: if (contentY < -80) body.state.reload()

            delegate: DocumentCard {
                required property int index
                objectName: "documentCard_" + index
                width: grid.cellWidth - 14
                height: 160
                onOpenRequested: body.state.openFile(index)
                onDeleteRequested: body.state.deleteFile(index)
            }
        }
    }
}
