pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// A round avatar: the picture when it loads, else the name's first letter on a light tint. The picture
// is decoded at twice the drawn size, with low filtering, so a long list of photos stays light.
Item {
    id: avatar
    property real radius: 20
    property string letter: "?"
    property string source

    implicitWidth: 2 * radius
    implicitHeight: 2 * radius

    Rectangle {
        anchors.fill: parent
        radius: avatar.radius
        color: Qt.rgba(TilloraTheme.primary.r, TilloraTheme.primary.g, TilloraTheme.primary.b, 0.1)
        visible: picture.status !== Image.Ready
        Text {
            anchors.centerIn: parent
            text: avatar.letter
            font.family: TilloraTheme.fontFamily
            font.pixelSize: Math.max(1, Math.round(0.72 * avatar.radius))
            font.weight: Font.Black
            color: TilloraTheme.primary
            textFormat: Text.PlainText
        }
    }
    Rectangle {
        objectName: "staffAvatarPicture"
        anchors.fill: parent
        radius: avatar.radius
        clip: true
        color: "transparent"
        visible: picture.status === Image.Ready
        layer.enabled: visible
        Image {
            id: picture
            anchors.fill: parent
            source: avatar.source
            sourceSize.width: Math.round(4 * avatar.radius)
            fillMode: Image.PreserveAspectCrop
            smooth: false
            asynchronous: true
        }
    }
}
