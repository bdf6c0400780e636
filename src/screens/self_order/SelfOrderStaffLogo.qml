pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SelfOrder

// The brand logo of every guest page, and the staff's hidden way out: three taps within 3 s open the
// PIN prompt. The whole square takes taps, also where the image is transparent.
Item {
    id: logo
    required property SelfOrderStaffLogoState state

    width: 44
    height: 44

    Image {
        id: image
        anchors.fill: parent
        source: TilloraTheme.logo
        fillMode: Image.PreserveAspectFit
        sourceSize.width: 88
        sourceSize.height: 88
        smooth: true
    }

    Rectangle {
        anchors.fill: parent
        visible: image.status === Image.Error
        radius: 8
        color: TilloraTheme.primary
        AppText {
            anchors.centerIn: parent
            text: logo.state.initial
            color: TilloraTheme.onPrimary
            textStyle: TilloraTheme.TitleLarge
            font.weight: Font.Bold
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: logo.state.tap()
    }
}
