pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame

// A list screen's body by its state's `view`: "loading" the spinner, "error" `errorText` with "Thử lại"
// (emits `retry`), "empty" `emptyText`, any other view the content (which may pick among views of its
// own). Without an `emptyText` the content shows for "empty" too, for a screen that draws its own.
//     ListBody { name: "invoices"; view: s.bodyView; errorText: s.errorMessage; onRetry: s.reload()
//                emptyText: L10n.t("Chưa có hóa đơn nào"); ListView { anchors.fill: parent } }
// The parts are found by `name`: invoicesLoading, invoicesError, invoicesEmpty.
Item {
    id: body
    property string view
    property string name
    property string errorText
    property string emptyText
    property real spinnerSize: 36
    default property alias content: holder.data
    signal retry()

    readonly property bool showsEmpty: view === "empty" && emptyText !== ""

    AppSpinner {
        objectName: body.name + "Loading"
        anchors.centerIn: parent
        size: body.spinnerSize
        visible: body.view === "loading"
    }
    InlineMessage {
        objectName: body.name + "Error"
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, implicitWidth)
        height: implicitHeight
        visible: body.view === "error"
        text: body.errorText
        error: true
        retryable: true
        onRetry: body.retry()
    }
    // Unnamed without a text: the name is then the screen's own empty place's.
    AppText {
        objectName: body.emptyText === "" ? "" : body.name + "Empty"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * TilloraTheme.spacingL, 520)
        visible: body.showsEmpty
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        muted: true
        text: body.emptyText
    }
    Item {
        id: holder
        anchors.fill: parent
        visible: body.view !== "loading" && body.view !== "error" && !body.showsEmpty
    }
}
