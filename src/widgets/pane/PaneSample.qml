pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Pane

// The gallery's resizable pane beside a neighbour, with the table-service pane's limits. Sample texts
// are not user texts and are not translated.
Rectangle {
    id: sample
    objectName: "paneSample"
    required property PaneSampleState state
    color: TilloraTheme.pageBackground

    AppCard {
        x: TilloraTheme.spacingM
        y: TilloraTheme.spacingM
        width: pane.x - 2 * TilloraTheme.spacingM
        height: parent.height - 2 * TilloraTheme.spacingM
        AppText {
            anchors.centerIn: parent
            text: Math.round(pane.x) + " px"
            muted: true
        }
    }

    ResizablePane {
        id: pane
        objectName: "samplePane"
        paneId: "gallery"
        minimumWidth: 360
        maximumWidth: 720
        initialWidth: Math.min(632, Math.max(380, 0.335 * sample.width))
        availableWidth: sample.width
        x: sample.width - width
        width: implicitWidth
        height: sample.height
        Component.onCompleted: paneState.hovered = sample.state.handleActive

        AppCard {
            y: TilloraTheme.spacingM
            width: parent.width - TilloraTheme.spacingM
            height: parent.height - 2 * TilloraTheme.spacingM
            AppText {
                anchors.centerIn: parent
                text: Math.round(pane.effectiveWidth) + " px"
                muted: true
            }
        }
    }
}
