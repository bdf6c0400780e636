pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CustomerDisplay

// The advertisement area: the current advertisement filling it, each change cross-faded over 450 ms
// (the new one comes in once it is ready, the old one stays until then); without advertisements the
// logo and the welcome line on white.
Item {
    id: canvas
    required property CustomerDisplayScreenState state
    property real unit: 1
    clip: true

    // The layer that shows the current advertisement; the other one shows the previous.
    property int front: 0

    function showCurrent() {
        if (!state.hasAds) {
            layerA.clear()
            layerB.clear()
            return
        }
        const next = front === 0 ? layerB : layerA
        next.load(state.adSource, state.adIsVideo, state.adLoops, state.adSerial)
        front = front === 0 ? 1 : 0
    }

    Connections {
        target: canvas.state
        function onAdChanged() { canvas.showCurrent() }
    }
    Component.onCompleted: showCurrent()

    Rectangle {
        objectName: "adFallback"
        anchors.fill: parent
        visible: !canvas.state.hasAds
        color: TilloraTheme.surface

        Column {
            anchors.centerIn: parent
            spacing: TilloraTheme.spacingL * canvas.unit
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(canvas.width - 48, 420 * canvas.unit)
                height: 180 * canvas.unit
                Image {
                    id: logo
                    anchors.fill: parent
                    source: TilloraTheme.logo
                    sourceSize.height: 360
                    fillMode: Image.PreserveAspectFit
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: logo.status !== Image.Ready
                    name: "store"
                    size: 140 * canvas.unit
                    color: TilloraTheme.primary
                }
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.t("Chào mừng quý khách")
                textStyle: TilloraTheme.HeadlineMedium
                font.pixelSize: TilloraTheme.font(TilloraTheme.HeadlineMedium).pixelSize * canvas.unit
                color: TilloraTheme.primary
            }
        }
    }

    AdLayer {
        id: layerA
        objectName: "adLayerA"
        anchors.fill: parent
        state: canvas.state
        shown: canvas.state.hasAds && canvas.front === 0
    }
    AdLayer {
        id: layerB
        objectName: "adLayerB"
        anchors.fill: parent
        state: canvas.state
        shown: canvas.state.hasAds && canvas.front === 1
    }
}
