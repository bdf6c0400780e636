pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// One button on the page: a pill whose top-left corner lies 34 left of and 14 above its anchor point,
// turned about its centre, faded when hidden from the guests, glowing amber while selected.
Item {
    id: pill
    required property string hotspotId
    required property real drawnX
    required property real drawnY
    required property real angle
    required property color fill
    required property bool shown
    required property bool selected
    property real boxWidth
    property real boxHeight
    signal tapped(string id)

    objectName: "bookHotspot_" + hotspotId
    x: boxWidth * drawnX / 100 - 34
    y: boxHeight * drawnY / 100 - 14
    width: label.implicitWidth + 20
    height: label.implicitHeight + 10
    rotation: angle
    transformOrigin: Item.Center

    Rectangle {
        objectName: "bookHotspotGlow"
        visible: pill.selected
        anchors.fill: parent
        anchors.margins: -3
        radius: height / 2
        color: Qt.rgba(TilloraTheme.stateAmber.r, TilloraTheme.stateAmber.g, TilloraTheme.stateAmber.b, 0.45)
    }
    Rectangle {
        objectName: "bookHotspotBody"
        anchors.fill: parent
        radius: height / 2
        color: pill.fill
        border.width: 2
        border.color: TilloraTheme.onPrimary
        opacity: pill.shown ? 1 : 0.55
        Text {
            id: label
            anchors.centerIn: parent
            text: L10n.t("Chọn Món")
            color: TilloraTheme.onPrimary
            font.family: TilloraTheme.fontFamily
            font.pixelSize: TilloraTheme.captionTextSize
            font.weight: Font.ExtraBold
            textFormat: Text.PlainText
        }
    }
    // The pill is drawn small over the picture; the press lands on a finger-sized area around it.
    MouseArea {
        objectName: "bookHotspotTouch"
        anchors.fill: parent
        anchors.leftMargin: Math.min(-4, (pill.width - TilloraTheme.touchTarget) / 2)
        anchors.rightMargin: anchors.leftMargin
        anchors.topMargin: Math.min(-4, (pill.height - TilloraTheme.touchTarget) / 2)
        anchors.bottomMargin: anchors.topMargin
        onClicked: pill.tapped(pill.hotspotId)
    }
}
