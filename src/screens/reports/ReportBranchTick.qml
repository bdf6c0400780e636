pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A tick box with a name and, when there is one, a second line (the branch's code); it shows
// `checked` as its owner says and reports presses only.
T.CheckBox {
    id: tick
    property string detail
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    // A one-line tick as tall as a two-line one, its text centred.
    topPadding: Math.max(4, (44 - implicitContentHeight) / 2)
    bottomPadding: topPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    leftPadding: 32
    checkable: false
    opacity: enabled ? 1 : TilloraTheme.disabledOpacity
    indicator: Rectangle {
        x: 0
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        radius: 4
        color: tick.checked ? TilloraTheme.primary : TilloraTheme.surface
        border.width: 2
        border.color: tick.checked ? TilloraTheme.primary : TilloraTheme.textFaint
        AppIcon {
            anchors.centerIn: parent
            visible: tick.checked
            name: "check"
            size: 14
            color: TilloraTheme.onPrimary
        }
    }
    contentItem: Column {
        AppText {
            width: tick.availableWidth
            text: tick.text
            elide: Text.ElideRight
        }
        AppText {
            width: tick.availableWidth
            visible: tick.detail !== ""
            text: tick.detail
            muted: true
            textStyle: TilloraTheme.BodySmall
            elide: Text.ElideRight
        }
    }
}
