pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// The red pill of a returned bill: "Đã trả hết" or "Đã trả một phần".
Rectangle {
    id: badge
    property string text
    objectName: "returnBadge"
    implicitWidth: label.implicitWidth + 2 * TilloraTheme.spacingS
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: TilloraTheme.stateRed
    AppText {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textStyle: TilloraTheme.LabelMedium
        color: TilloraTheme.onPrimary
    }
}
