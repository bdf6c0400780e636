pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SelfOrder

// A kiosk page's message bar, across the bottom of the page while its message lasts.
Rectangle {
    id: snack
    required property SelfOrderMessageBar bar
    readonly property string text: bar.text

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.margins: TilloraTheme.spacingL
    height: message.implicitHeight + 2 * TilloraTheme.spacingL
    radius: TilloraTheme.toastRadius
    color: bar.color
    visible: bar.text !== ""

    AppText {
        id: message
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: TilloraTheme.spacingL
        text: snack.bar.text
        color: TilloraTheme.onPrimary
        textStyle: TilloraTheme.BodyLarge
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }

    MouseArea {
        anchors.fill: parent
        onClicked: snack.bar.hide()
    }
}
