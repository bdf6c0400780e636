pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// Above every page of the main window: the kitchen display's flash over the whole window (three
// fading blinks, never taking input), the ringing bell at the bottom right while guests' orders or
// calls wait (a tap stops the ringing and opens the pending orders), and the close button's hint.
Item {
    id: overlay
    default property alias content: holder.data

    RingOverlayState { id: ring }

    Item {
        id: holder
        anchors.fill: parent
    }

    // Each part is made the first time it shows and kept: a start makes none of them.
    MadeOnDemand { part: flashPart; into: overlay; when: ring.kdsFlash > 0 }
    MadeOnDemand { part: bellPart; into: overlay; when: ring.ringCount >= 1 }
    MadeOnDemand { part: closePart; into: overlay; when: ring.closeConfirm }

    Component {
        id: flashPart
        Rectangle {
            id: flash
            objectName: "kdsFlash"
            // The elapsed part of the 900 ms flash, 0 to 1; at rest once it has run.
            property real progress: 1
            z: 1
            anchors.fill: parent
            color: TilloraTheme.primary
            opacity: ring.kdsFlash > 0 && (3 * progress) % 1 < 0.5 ? 0.38 * (1 - progress) : 0
            visible: opacity > 0
            enabled: false

            NumberAnimation {
                id: flashRun
                target: flash
                property: "progress"
                from: 0
                to: 1
                duration: 900
            }
            Connections {
                target: ring
                function onKdsFlashChanged() {
                    if (ring.kdsFlash > 0)
                        flashRun.restart()
                }
            }
            // Made by the first flash, which it then runs.
            Component.onCompleted: flashRun.restart()
        }
    }

    Component {
        id: bellPart
        Item {
            id: bell
            objectName: "ringingBell"
            // 0 to 1 and back, 600 ms each way, while the bell shows.
            property real swing
            z: 2
            visible: ring.ringCount >= 1
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 18
            anchors.bottomMargin: 18
            width: pill.width
            height: pill.height

            Rectangle {
                anchors.fill: pill
                anchors.margins: -6
                radius: height / 2
                color: TilloraTheme.errorBright
                opacity: 0.28
            }
            Rectangle {
                id: pill
                width: bellRow.implicitWidth + 2 * TilloraTheme.spacingL
                height: bellRow.implicitHeight + 2 * TilloraTheme.spacingM
                radius: height / 2
                color: TilloraTheme.errorBright

                Row {
                    id: bellRow
                    anchors.centerIn: parent
                    spacing: TilloraTheme.spacingS
                    AppIcon {
                        objectName: "bellIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        name: "bell"
                        size: 24
                        color: TilloraTheme.onPrimary
                        rotation: (bell.swing - 0.5) * 0.5 * 180 / Math.PI
                    }
                    AppText {
                        objectName: "bellText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: ring.bellText
                        textStyle: TilloraTheme.TitleSmall
                        font.weight: Font.Bold
                        color: TilloraTheme.onPrimary
                    }
                }
            }
            TapHandler {
                cursorShape: Qt.PointingHandCursor
                onTapped: ring.tapBell()
            }
            SequentialAnimation on swing {
                running: bell.visible
                loops: Animation.Infinite
                NumberAnimation { from: 0; to: 1; duration: 600; easing.type: Easing.InOutSine }
                NumberAnimation { from: 1; to: 0; duration: 600; easing.type: Easing.InOutSine }
            }
        }
    }

    Component {
        id: closePart
        Rectangle {
            objectName: "closeConfirmToast"
            z: 3
            visible: ring.closeConfirm
            enabled: false
            anchors.horizontalCenter: parent.horizontalCenter
            y: overlay.height * 0.18
            width: hintRow.implicitWidth + 2 * TilloraTheme.spacingXl
            height: hintRow.implicitHeight + 2 * TilloraTheme.spacingM
            radius: TilloraTheme.toastRadius
            color: TilloraTheme.toastBackground

            Row {
                id: hintRow
                anchors.centerIn: parent
                spacing: TilloraTheme.spacingM
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "power"
                    size: 24
                    color: TilloraTheme.errorBright
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    // Shown as they are in every language.
                    AppText {
                        objectName: "closeConfirmTitle"
                        text: "Bấm thêm 1 lần nữa để tắt app"
                        textStyle: TilloraTheme.TitleSmall
                        font.weight: Font.Bold
                        color: TilloraTheme.onPrimary
                    }
                    AppText {
                        text: "Press the close button again to quit the app"
                        textStyle: TilloraTheme.BodySmall
                        color: TilloraTheme.toastBodyText
                    }
                }
            }
        }
    }
}
