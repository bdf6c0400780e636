pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// The brand mark with a shimmer, a spinner and a message; the message turns red after 10 seconds.
Item {
    id: view
    property string message
    readonly property alias slow: loading.slow

    AppLoadingState { id: loading }

    Column {
        anchors.centerIn: parent
        spacing: 0

        ShimmerMark {
            id: mark
            objectName: "loadingMark"
            anchors.horizontalCenter: parent.horizontalCenter
            source: TilloraTheme.logo
            width: implicitWidth
            height: implicitHeight
            NumberAnimation on phase {
                from: 0
                to: 1
                duration: 1300
                loops: Animation.Infinite
                running: view.visible
            }
        }
        Item { width: 1; height: 18 }
        AppSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 26
        }
        Item { width: 1; height: 14 }
        Text {
            objectName: "loadingMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: view.message
            font.family: TilloraTheme.fontFamily
            font.pixelSize: TilloraTheme.denseTextSize
            font.weight: Font.DemiBold
            color: loading.slow ? TilloraTheme.error : TilloraTheme.textMuted
        }
    }
}
