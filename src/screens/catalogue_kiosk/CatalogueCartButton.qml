pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// The cart button: a cart icon with a badge of the items (only above 0) and "Giỏ hàng · total".
Rectangle {
    id: button
    property int count
    property string text
    signal clicked()

    implicitWidth: row.implicitWidth + 2 * TilloraTheme.spacingL
    implicitHeight: 52
    radius: height / 2
    color: TilloraTheme.primary

    Row {
        id: row
        anchors.centerIn: parent
        spacing: TilloraTheme.spacingM
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: TilloraTheme.iconSize + 8
            height: TilloraTheme.iconSize + 8
            AppIcon {
                anchors.centerIn: parent
                name: "cart"
                color: TilloraTheme.onPrimary
            }
            Rectangle {
                objectName: "cartBadge"
                visible: button.count > 0
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.rightMargin: -6
                anchors.topMargin: -6
                width: Math.max(18, badge.implicitWidth + 8)
                height: 18
                radius: 9
                color: TilloraTheme.error
                AppText {
                    id: badge
                    anchors.centerIn: parent
                    text: button.count
                    textStyle: TilloraTheme.LabelSmall
                    font.weight: Font.Bold
                    color: TilloraTheme.onPrimary
                }
            }
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: TilloraTheme.onPrimary
            textStyle: TilloraTheme.LabelLarge
            font.weight: Font.Bold
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
