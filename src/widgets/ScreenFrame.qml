pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// The page of a full-window screen: the page background; the strip along the top that moves the
// window (all but the corner of the window buttons), with the logo at the left and the screen's own
// controls (`stripActions`) at its right; and the content centred in a column at most `contentWidth`
// wide, scrolling when it is taller than the window.
Item {
    id: frame
    default property alias content: column.data
    property alias stripActions: actionRow.data
    property real contentWidth: 720
    property bool showLogo: true

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    Flickable {
        id: flick
        objectName: "screenFrameFlick"
        anchors.fill: parent
        anchors.topMargin: TilloraTheme.chromeStripHeight
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 2 * TilloraTheme.spacingXl)
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true

        Column {
            id: column
            width: Math.min(frame.contentWidth, flick.width - 2 * TilloraTheme.spacingXl)
            x: (flick.width - width) / 2
            // Centred when it fits; from the top (below the margin) when it scrolls.
            y: Math.max(TilloraTheme.spacingXl, (flick.height - implicitHeight) / 2 - TilloraTheme.chromeStripHeight / 2)
            spacing: TilloraTheme.spacingL
        }
    }

    DragToMoveArea {
        x: 0
        y: 0
        width: frame.width - TilloraTheme.windowButtonsWidth
        height: TilloraTheme.chromeStripHeight

        Image {
            objectName: "screenFrameLogo"
            visible: frame.showLogo
            x: TilloraTheme.spacingXl
            anchors.verticalCenter: parent.verticalCenter
            // Not decoded at all where hidden, and off the UI thread where shown.
            source: frame.showLogo ? TilloraTheme.logo : ""
            asynchronous: true
            height: 30
            fillMode: Image.PreserveAspectFit
            sourceSize.height: 60
        }
    }
    // Above the drag strip, whose handlers would take the presses of the controls.
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: TilloraTheme.windowButtonsWidth
        y: (TilloraTheme.chromeStripHeight - height) / 2
        spacing: TilloraTheme.spacingS
    }
}
