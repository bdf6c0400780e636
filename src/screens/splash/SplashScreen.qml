pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Splash

// Shown while the session reads its preferences: the logo, a running bar, the product name and a line.
ScreenFrame {
    id: screen
    objectName: "splashScreen"
    required property SplashScreenState state
    showLogo: false
    contentWidth: 420

    // The logo in a 240 x 240 box, scaled to fit; the box keeps only the height the picture takes.
    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 240
        height: logo.status === Image.Ready ? Math.min(240, 240 * logo.implicitHeight / Math.max(1, logo.implicitWidth)) : 240
        Image {
            id: logo
            objectName: "splashLogo"
            anchors.fill: parent
            source: TilloraTheme.logo
            sourceSize.width: 480
            asynchronous: true
            fillMode: Image.PreserveAspectFit
        }
        // Without the picture, the shop icon in its place.
        AppIcon {
            anchors.centerIn: parent
            visible: logo.status === Image.Error
            name: "store"
            size: 240
            color: TilloraTheme.primary
        }
    }

    // An indeterminate bar: a segment runs across the track.
    Rectangle {
        id: track
        anchors.horizontalCenter: parent.horizontalCenter
        width: 120
        height: 4
        radius: 2
        color: TilloraTheme.primaryContainer
        clip: true
        Rectangle {
            width: track.width * 0.4
            height: track.height
            radius: 2
            color: TilloraTheme.primary
            NumberAnimation on x {
                from: -track.width * 0.4
                to: track.width
                duration: 1200
                loops: Animation.Infinite
                running: screen.visible
            }
        }
    }

    AppText {
        anchors.horizontalCenter: parent.horizontalCenter
        // The product name is not translated.
        text: "Tillora POS"
        textStyle: TilloraTheme.HeadlineMedium
        font.weight: Font.ExtraBold
    }

    AppText {
        objectName: "splashMessage"
        anchors.horizontalCenter: parent.horizontalCenter
        text: screen.state.message
        muted: true
    }
}
