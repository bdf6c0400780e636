pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// One shop connection: its state mark, the shop and its ids, the status pill and the unlink button;
// the environment and warehouse; the last event and reconciliation; the actions its status offers
// (disabled while a command runs; the unlink button never is).
Rectangle {
    id: card
    required property int index
    required property string title
    required property string idLine
    required property bool working
    required property string pillLabel
    required property color pillColor
    required property string mappingLine
    required property string timesLine
    required property var actions
    property bool busy: false
    signal action(int row, string key)
    signal disconnect(int row)

    objectName: "onlineConnectCard_" + index
    height: body.implicitHeight + 28
    radius: 12
    color: TilloraTheme.surface
    border.color: TilloraTheme.cardBorder
    border.width: 1

    Column {
        id: body
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(names.implicitHeight, unlink.height)
            AppIcon {
                id: mark
                anchors.verticalCenter: parent.verticalCenter
                name: card.working ? "check" : "alert"
                color: card.pillColor
            }
            Column {
                id: names
                anchors.left: mark.right
                anchors.leftMargin: 10
                anchors.right: pill.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                AppText {
                    objectName: "onlineConnectShopTitle"
                    width: parent.width
                    elide: Text.ElideRight
                    text: card.title
                    font.weight: Font.Bold
                }
                AppText {
                    objectName: "onlineConnectIdLine"
                    width: parent.width
                    elide: Text.ElideRight
                    text: card.idLine
                    muted: true
                    font.pixelSize: TilloraTheme.captionTextSize
                }
            }
            OnlinePill {
                id: pill
                objectName: "onlineConnectPill"
                anchors.right: unlink.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                label: card.pillLabel
                color: card.pillColor
            }
            AppIconButton {
                id: unlink
                objectName: "onlineConnectDisconnect"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                toolTip: L10n.t("Ngắt kết nối")
                onClicked: card.disconnect(card.index)
                contentItem: Item {
                    OnlineIcon {
                        anchors.centerIn: parent
                        name: "linkOff"
                        size: 20
                        color: TilloraTheme.error
                    }
                }
            }
        }
        AppText {
            objectName: "onlineConnectMappingLine"
            width: parent.width
            wrapMode: Text.Wrap
            text: card.mappingLine
            font.pixelSize: TilloraTheme.denseTextSize
        }
        AppText {
            objectName: "onlineConnectTimesLine"
            width: parent.width
            wrapMode: Text.Wrap
            muted: true
            text: card.timesLine
            font.pixelSize: TilloraTheme.denseTextSize
        }
        Flow {
            width: parent.width
            spacing: 8
            visible: card.actions.length > 0
            Repeater {
                model: card.actions
                delegate: AppButton {
                    required property var modelData
                    objectName: "onlineConnectAction_" + modelData.key
                    kind: AppButton.Outlined
                    enabled: !card.busy
                    text: modelData.label
                    onClicked: card.action(card.index, modelData.key)
                }
            }
        }
    }
}
