pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.BookMenus

// The page shown, as large as fits in the page's shape, with its buttons over it. A tap on the page
// (not on a button) places a new button there or moves the selected one.
Item {
    id: preview
    objectName: "bookPagePreview"
    required property BookMenuPanelState state

    readonly property real scale: Math.min(width / state.pageWidth, height / state.pageHeight)
    readonly property bool drawable: width > 0 && height > 0 && isFinite(scale) && scale > 0

    Rectangle {
        id: box
        objectName: "bookPageBox"
        visible: preview.drawable
        width: Math.min(preview.width, preview.state.pageWidth * preview.scale)
        height: Math.min(preview.height, preview.state.pageHeight * preview.scale)
        anchors.centerIn: parent
        radius: 10
        color: TilloraTheme.pageBackground
        clip: true

        AppText {
            objectName: "bookPageNone"
            anchors.centerIn: parent
            visible: preview.state.pageCount === 0
            text: L10n.t("Chưa có trang menu")
            muted: true
        }
        Image {
            id: pageImage
            objectName: "bookPageImage"
            anchors.fill: parent
            visible: preview.state.pageCount > 0
            source: preview.state.pageImageUrl
            fillMode: Image.Stretch
            asynchronous: true
            sourceSize.width: Math.min(1400, Math.ceil(box.width))
        }
        AppText {
            objectName: "bookPageFailed"
            anchors.centerIn: parent
            visible: preview.state.pageCount > 0 && pageImage.status === Image.Error
            text: L10n.t("Không tải được ảnh trang")
            color: TilloraTheme.error
        }
        MouseArea {
            objectName: "bookPageTapArea"
            anchors.fill: parent
            enabled: !preview.state.busy
            onClicked: (mouse) => preview.state.tapPage(mouse.x, mouse.y, box.width, box.height)
        }
        Repeater {
            model: preview.state.hotspots
            delegate: BookHotspotPill {
                boxWidth: box.width
                boxHeight: box.height
                onTapped: (id) => preview.state.selectHotspot(id)
            }
        }
    }
}
