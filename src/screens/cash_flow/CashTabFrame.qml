pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.CashFlow

// A tab's frame: the ring while it loads, the failure with "Thử lại", else its content in a list
// that a pull reloads (when `pullable`).
Item {
    id: frame
    required property CashFlowTabState tabState
    property bool pullable: true
    default property alias content: body.data
    readonly property real contentWidth: body.width

    AppSpinner {
        objectName: "cashTabSpinner"
        anchors.centerIn: parent
        visible: frame.tabState.status === LoadStatus.Loading
    }

    InlineMessage {
        objectName: "cashTabError"
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 80)
        visible: frame.tabState.status === LoadStatus.Failed
        text: frame.tabState.errorText
        error: true
        retryable: true
        onRetry: frame.tabState.reload()
    }

    Flickable {
        id: list
        objectName: "cashTabList"
        anchors.fill: parent
        visible: frame.tabState.status === LoadStatus.Ready
        contentWidth: width
        contentHeight: body.implicitHeight + 40
        boundsBehavior: frame.pullable ? Flickable.DragOverBounds : Flickable.StopAtBounds
        clip: true
        onDragEnded: {
            if (frame.pullable && contentY < -64)
                frame.tabState.reload()
        }

        Column {
            id: body
            x: 20
            y: 20
            width: list.width - 40
            spacing: 14
        }
    }
    ScrollHint {
        flickable: list
        fadeColor: TilloraTheme.pageBackground
    }
}
