pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A choice of the item detail: a radio or a check box, the label and, when it costs, "+đ" and the price.
T.AbstractButton {
    id: chip
    property string label
    property string priceText
    property bool selected: false
    property bool radio: false

    implicitWidth: row.implicitWidth + 2 * TilloraTheme.spacingM
    implicitHeight: 44
    background: Rectangle {
        radius: 10
        color: chip.selected ? TilloraTheme.primaryContainer : TilloraTheme.cardColor
        border.width: chip.selected ? 1.6 : 1
        border.color: chip.selected ? TilloraTheme.stateTeal : TilloraTheme.cardBorder
    }
    Item {
        anchors.fill: parent
        Row {
            id: row
            anchors.centerIn: parent
            spacing: TilloraTheme.spacingS
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                radius: chip.radio ? 9 : 4
                color: "transparent"
                border.width: 2
                border.color: chip.selected ? TilloraTheme.stateTeal : TilloraTheme.textMuted
                Rectangle {
                    anchors.centerIn: parent
                    visible: chip.selected
                    width: chip.radio ? 8 : 10
                    height: width
                    radius: chip.radio ? 4 : 2
                    color: TilloraTheme.stateTeal
                }
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                textStyle: TilloraTheme.BodyMedium
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.priceText !== ""
                text: chip.priceText
                textStyle: TilloraTheme.BodyMedium
                font.weight: Font.DemiBold
                color: TilloraTheme.stateTeal
            }
        }
    }
}
