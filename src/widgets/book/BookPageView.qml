pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Book

// A picture book shown one page at a time: drag the page sideways to turn it in perspective while
// the next (or previous) page fades in beneath; a release completes the turn or springs back. Round
// buttons on the page name items (tapping one gives its id), a counter shows the page, and the owner
// may lay a view of its own over each page and jump to a page through a BookPageController.
Item {
    id: view
    objectName: "bookPageView"

    // `pages` (each with `src`), `hotspots` (`page`, `x`, `y` in percent, `enabled`, the id key),
    // `pageWidth`, `pageHeight`.
    property var book: ({})
    property string baseUrl
    property string idKey
    property BookPageController controller
    // The owner's view over each page, or null; it is given the page in `pageIndex` (a plain
    // property, not a required one) and shows only while the page lies flat.
    property Component overlay
    readonly property BookPageViewState turnState: turn

    signal hotspotTapped(string itemId)
    // After a completed turn and after a jump through the controller.
    signal pageChanged(int index)

    BookPageViewState {
        id: turn
        book: view.book
        baseUrl: view.baseUrl
        idKey: view.idKey
        controller: view.controller
        viewWidth: view.width
        viewHeight: view.height
        onPageChanged: index => view.pageChanged(index)
    }

    AppText {
        objectName: "bookEmptyText"
        anchors.centerIn: parent
        visible: turn.pageCount === 0
        // The book's own text: not translated.
        text: "Chưa có trang nào trong quyển này"
        muted: true
    }

    Item {
        id: box
        objectName: "bookPageBox"
        visible: turn.pageCount > 0
        x: turn.pageBox.x
        y: turn.pageBox.y
        width: turn.pageBox.width
        height: turn.pageBox.height

        BookPageImage {
            objectName: "bookNeighbourPage"
            anchors.fill: parent
            visible: turn.neighbourIndex >= 0
            source: turn.neighbourSource
            opacity: turn.neighbourOpacity
        }

        Item {
            id: turning
            objectName: "bookTurningPage"
            anchors.fill: parent
            transform: Matrix4x4 { matrix: turn.pageTransform }

            BookPageImage {
                anchors.fill: parent
                source: turn.currentSource
            }
            // Darker towards the edge the page swings about.
            Rectangle {
                anchors.fill: parent
                visible: turn.progress > 0
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop {
                        position: 0
                        color: Qt.rgba(TilloraTheme.pageShade.r, TilloraTheme.pageShade.g, TilloraTheme.pageShade.b,
                                       turn.progress * (turn.forward ? 0.3 : 0.02))
                    }
                    GradientStop {
                        position: 1
                        color: Qt.rgba(TilloraTheme.pageShade.r, TilloraTheme.pageShade.g, TilloraTheme.pageShade.b,
                                       turn.progress * (turn.forward ? 0.02 : 0.3))
                    }
                }
            }
        }

        DragHandler {
            id: drag
            objectName: "bookDrag"
            target: null
            yAxis.enabled: false
            property real lastX: 0
            onActiveChanged: {
                if (active) {
                    lastX = 0
                    turn.startDrag()
                } else {
                    turn.endDrag(centroid.velocity.x)
                }
            }
            onTranslationChanged: {
                if (!active)
                    return
                const dx = translation.x - lastX
                lastX = translation.x
                turn.updateDrag(dx, box.width)
            }
        }

        // The owner's view is made in the owner's own context (its component may be bound to it).
        Item {
            id: overlayHolder
            objectName: "bookOverlay"
            property Item built: null
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            width: built ? built.width : 0
            height: built ? built.height : 0
            opacity: turn.overlayShown ? 1 : 0
            enabled: turn.overlayShown
            visible: opacity > 0
            Behavior on opacity {
                NumberAnimation { duration: 160 }
            }

            function rebuild() {
                if (built)
                    built.destroy()
                built = view.overlay ? view.overlay.createObject(overlayHolder, { pageIndex: turn.currentIndex }) : null
            }
            Connections {
                target: view
                function onOverlayChanged() { overlayHolder.rebuild() }
            }
            Connections {
                target: turn
                function onCurrentIndexChanged() {
                    if (overlayHolder.built)
                        overlayHolder.built.pageIndex = turn.currentIndex
                }
            }
            Component.onCompleted: rebuild()
        }

        // The hotspots stay flat while the page turns.
        Repeater {
            model: turn.hotspots
            delegate: T.AbstractButton {
                id: hotspot
                required property var modelData
                required property int index
                objectName: "bookHotspot_" + index
                width: 44
                height: 44
                x: box.width * modelData.xPercent / 100 - width / 2
                y: box.height * modelData.yPercent / 100 - height / 2
                onClicked: view.hotspotTapped(modelData.itemId)

                background: Rectangle {
                    radius: width / 2
                    color: TilloraTheme.primary
                    opacity: hotspot.down ? 1 : 0.88
                }
                contentItem: Item {
                    BookCartIcon {
                        anchors.centerIn: parent
                        size: TilloraTheme.iconSize
                        color: TilloraTheme.onPrimary
                    }
                }
            }
        }
    }

    Item {
        objectName: "bookCounter"
        visible: turn.pageCount > 0
        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 14
        width: counterText.implicitWidth + 2 * TilloraTheme.spacingM
        height: counterText.implicitHeight + TilloraTheme.spacingXs * 2 + 2
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: TilloraTheme.pageShade
            opacity: 0.45
        }
        AppText {
            id: counterText
            anchors.centerIn: parent
            text: turn.counterText
            textStyle: TilloraTheme.LabelMedium
            font.weight: Font.Bold
            color: TilloraTheme.onPrimary
        }
    }
}
