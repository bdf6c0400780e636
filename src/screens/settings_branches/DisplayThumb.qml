pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// An advertisement's thumbnail, 150 × 96: a dark "VIDEO" tile for a video, else the picture fitted
// inside (decoded 300 wide; a broken-image mark when it cannot be read), with a red remove button.
Rectangle {
    id: thumb
    property bool video: false
    property string source
    signal removeRequested()

    width: 150
    height: 96
    radius: 8
    color: thumb.video ? TilloraTheme.text : TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder
    clip: true

    Column {
        anchors.centerIn: parent
        visible: thumb.video
        spacing: 2
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "forward"
            color: TilloraTheme.onPrimary
        }
        Text {
            text: "VIDEO"
            font.family: TilloraTheme.fontFamily
            font.pixelSize: TilloraTheme.labelSmall
            font.weight: Font.Bold
            color: TilloraTheme.onPrimary
            textFormat: Text.PlainText
        }
    }
    Image {
        id: picture
        objectName: "displayThumbImage"
        anchors.fill: parent
        anchors.margins: 1
        visible: !thumb.video
        source: thumb.video ? "" : thumb.source
        sourceSize.width: 300
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        cache: false
    }
    AppIcon {
        anchors.centerIn: parent
        visible: !thumb.video && picture.status === Image.Error
        name: "alert"
        color: TilloraTheme.textMuted
    }
    // The visible dot is small; the touch area around it is not.
    Item {
        objectName: "displayThumbRemove"
        anchors.top: parent.top
        anchors.right: parent.right
        width: 44
        height: 44
        Rectangle {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 2
            width: 24
            height: 24
            radius: 12
            color: TilloraTheme.error
            AppIcon {
                anchors.centerIn: parent
                size: 14
                name: "close"
                color: TilloraTheme.onPrimary
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: thumb.removeRequested()
        }
    }
}
