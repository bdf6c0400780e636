pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// The kiosk's square quantity button: 44 by 44, light grey, rounded.
T.AbstractButton {
    id: button
    property string iconName: "add"

    implicitWidth: 44
    implicitHeight: 44
    background: Rectangle {
        radius: 10
        color: button.down ? TilloraTheme.cardBorder : TilloraTheme.fieldFill
    }
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: button.iconName
            size: 20
            color: TilloraTheme.text
        }
    }
}
