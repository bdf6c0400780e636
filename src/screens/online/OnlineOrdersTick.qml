pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// A tick box that shows `checked` as its owner says and reports presses only (`toggledByUser`).
T.CheckBox {
    id: tick
    signal toggledByUser(bool on)
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(TilloraTheme.touchTarget, implicitContentHeight)
    leftPadding: text === "" ? 22 : 30
    checkable: false
    // Without a label the box is drawn small; the press still takes a finger around it.
    containmentMask: text === "" ? reach : null
    FingerReach {
        id: reach
        target: tick
    }
    opacity: enabled ? 1 : TilloraTheme.disabledOpacity
    onClicked: tick.toggledByUser(!tick.checked)
    indicator: Rectangle {
        x: 0
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        radius: 4
        color: tick.checked ? OnlineVocabulary.accent : TilloraTheme.surface
        border.width: 2
        border.color: tick.checked ? OnlineVocabulary.accent : TilloraTheme.textFaint
        AppIcon {
            anchors.centerIn: parent
            visible: tick.checked
            name: "check"
            size: 14
            color: TilloraTheme.onPrimary
        }
    }
    contentItem: AppText {
        text: tick.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
