pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A labelled switch of the items row's columns.
T.Switch {
    id: control
    property string label
    implicitWidth: implicitContentWidth + TilloraTheme.spacingS
    implicitHeight: TilloraTheme.iconButtonSize
    indicator: Rectangle {
        x: control.width - width
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 2 * TilloraTheme.iconSize + TilloraTheme.spacingXs
        implicitHeight: TilloraTheme.iconSize + TilloraTheme.spacingXs
        radius: height / 2
        color: control.checked ? TilloraTheme.primary : TilloraTheme.trackFill
        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: parent.height - 4
            height: width
            radius: width / 2
            color: TilloraTheme.surface
        }
    }
    contentItem: AppText {
        rightPadding: control.indicator.width + TilloraTheme.spacingS
        text: control.label
        textStyle: TilloraTheme.BodyMedium
        verticalAlignment: Text.AlignVCenter
    }
}
