pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// An on/off switch with its label at the left; green when on.
T.Switch {
    id: control
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(TilloraTheme.buttonMinHeight, implicitContentHeight)
    spacing: TilloraTheme.spacingM
    opacity: enabled ? 1 : 0.6

    indicator: Rectangle {
        x: control.width - width - control.rightPadding
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 2 * TilloraTheme.iconSize
        implicitHeight: TilloraTheme.iconSize
        radius: height / 2
        color: control.checked ? TilloraTheme.liveGreen : TilloraTheme.textFaint
        Rectangle {
            width: parent.height - 6
            height: width
            radius: width / 2
            anchors.verticalCenter: parent.verticalCenter
            x: control.checked ? parent.width - width - 3 : 3
            color: TilloraTheme.surface
        }
    }
    contentItem: AppText {
        rightPadding: control.indicator.width + control.spacing
        text: control.text
        textStyle: TilloraTheme.TitleSmall
        verticalAlignment: Text.AlignVCenter
    }
}
