pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// A line of the settlement table, or its header (`heading`): code, channel, what the customer paid,
// what the channel pays, and the settlement pill, in columns of 3 : 2 : 2 : 2 : 2.
Rectangle {
    id: line
    property bool heading: false
    property string code
    property string providerText
    property string customerPays
    property string platformPays
    property string statusText
    property string pill
    property color pillTone

    readonly property real unit: (width - 24) / 11

    height: 40
    color: heading ? TilloraTheme.pageBackground : TilloraTheme.surface

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }

    Row {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        AppText {
            objectName: "onlineReconCode"
            width: line.unit * 3
            elide: Text.ElideRight
            text: line.code
            muted: line.heading
            font.weight: line.heading ? Font.Bold : Font.DemiBold
        }
        AppText {
            objectName: "onlineReconProvider"
            width: line.unit * 2
            elide: Text.ElideRight
            text: line.providerText
            muted: line.heading
            font.weight: line.heading ? Font.Bold : Font.Normal
        }
        AppText {
            objectName: "onlineReconCustomerPays"
            width: line.unit * 2
            elide: Text.ElideRight
            text: line.customerPays
            muted: line.heading
            font.weight: line.heading ? Font.Bold : Font.Normal
        }
        AppText {
            objectName: "onlineReconPlatformPays"
            width: line.unit * 2
            elide: Text.ElideRight
            text: line.platformPays
            muted: line.heading
            font.weight: line.heading ? Font.Bold : Font.Normal
        }
        Item {
            width: line.unit * 2
            height: Math.max(statusHeading.implicitHeight, statusPill.implicitHeight)
            AppText {
                id: statusHeading
                visible: line.heading
                text: line.statusText
                muted: true
                font.weight: Font.Bold
            }
            OnlinePill {
                id: statusPill
                objectName: "onlineReconPill"
                visible: !line.heading
                label: line.pill
                color: line.pillTone
            }
        }
    }
}
