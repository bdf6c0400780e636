pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Pos

// The floor map: the header (title, zone selector, counts and pills) and the zone sections, scrolling
// together. A tap anywhere that is not a card closes the bill. With `scrolls` false (the narrow layout)
// it takes its content's height and the page scrolls instead. The sections are a list, so a section
// scrolled out of sight is not drawn.
Item {
    id: map
    objectName: "floorMap"
    required property FloorMapState floor
    property bool scrolls: true

    readonly property real margin: TilloraTheme.spacingM
    // The header and every section, for the narrow page that scrolls instead.
    implicitHeight: sectionsView.topMargin + sectionsView.contentHeight + 2 * margin

    // Under everything: a tap here is a tap on empty floor.
    MouseArea {
        objectName: "emptyFloor"
        anchors.fill: parent
        onClicked: map.floor.tapEmptyFloor()
    }

    ListView {
        id: sectionsView
        objectName: "floorSections"
        anchors.fill: parent
        anchors.margins: map.margin
        interactive: map.scrolls && contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: map.scrolls
        spacing: TilloraTheme.spacingL
        // Every section built: a floor has a few zones, and its height must be known to the narrow page.
        cacheBuffer: 100000
        model: map.floor.sections
        onWidthChanged: map.floor.setWidth(width)
        Component.onCompleted: map.floor.setWidth(width)

        // The header scrolls with the sections: it sits in the list's top margin. (A header component
        // would be made outside this file's context, which bound components do not allow.)
        topMargin: header.height + spacing
        FloorHeader {
            id: header
            parent: sectionsView.contentItem
            y: -sectionsView.topMargin
            width: sectionsView.width
            floor: map.floor
        }

        delegate: ZoneSection {
            width: sectionsView.width
            floor: map.floor
        }
    }
}
