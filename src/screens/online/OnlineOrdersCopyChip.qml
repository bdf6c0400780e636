pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A code in monospace that is copied when tapped.
Rectangle {
    id: chip
    property string text
    signal copied()
    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 6
    radius: 6
    color: TilloraTheme.fieldFill
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        AppText {
            text: chip.text
            font.family: TilloraTheme.monoFontFamily
            textStyle: TilloraTheme.BodySmall
        }
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "document"
            size: 13
            color: TilloraTheme.textMuted
        }
    }
    MouseArea {
        id: press
        anchors.fill: parent
        containmentMask: FingerReach { target: press }
        onClicked: chip.copied()
    }
}
