pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Online

// One marketplace's shop connections: the header with the connect button ("Kết nối", or "Thêm gian
// hàng" once a shop is listed; a spinner while a command runs), a line of help, then the spinner, the
// error with a retry, one card per connection, or the grey "Chưa kết nối gian hàng nào" box. Framed as
// a white card unless `state.embedded`.
Rectangle {
    id: panel
    objectName: "marketplaceConnectPanel"
    required property MarketplaceConnectPanelState state
    readonly property var meta: OnlineVocabulary.provider(panel.state.provider)

    implicitHeight: column.implicitHeight + 2 * column.y
    radius: panel.state.embedded ? 0 : 14
    color: panel.state.embedded ? "transparent" : TilloraTheme.surface
    border.width: panel.state.embedded ? 0 : 1
    border.color: TilloraTheme.cardBorder

    Column {
        id: column
        x: panel.state.embedded ? 0 : 18
        y: panel.state.embedded ? 0 : 18
        width: panel.width - 2 * x
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(connectButton.implicitHeight, titleRow.implicitHeight)
            Row {
                id: titleRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                OnlineIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: panel.meta.icon
                    size: 22
                    color: panel.meta.color
                }
                AppText {
                    objectName: "onlineConnectTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.state.label
                    font.pixelSize: TilloraTheme.titleMedium
                    font.weight: Font.Bold
                }
            }
            AppButton {
                id: connectButton
                objectName: "onlineConnectButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: panel.state.bodyView !== "loading"
                enabled: !panel.state.busy
                busy: panel.state.busy
                iconName: "attach"
                text: panel.state.connectLabel
                onClicked: panel.state.connectShop()
            }
        }

        AppText {
            objectName: "onlineConnectHelp"
            width: parent.width
            wrapMode: Text.Wrap
            muted: true
            text: panel.state.helpText
        }

        AppSpinner {
            objectName: "onlineConnectLoading"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: panel.state.bodyView === "loading"
            size: 28
        }

        InlineMessage {
            objectName: "onlineConnectError"
            width: parent.width
            visible: panel.state.bodyView === "error"
            text: panel.state.errorText
            error: true
            retryable: true
            onRetry: panel.state.reload()
        }

        Rectangle {
            objectName: "onlineConnectEmpty"
            width: parent.width
            height: 64
            visible: panel.state.bodyView === "empty"
            radius: 10
            color: TilloraTheme.pageBackground
            Row {
                anchors.centerIn: parent
                spacing: 8
                OnlineIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "linkOff"
                    size: 20
                    color: TilloraTheme.textMuted
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.t("Chưa kết nối gian hàng nào")
                    muted: true
                }
            }
        }

        Repeater {
            objectName: "onlineConnectCards"
            model: panel.state.bodyView === "list" ? panel.state.connections : null
            delegate: OnlineConnectCard {
                width: column.width
                busy: panel.state.busy
                onAction: (row, key) => panel.state.act(row, key)
                onDisconnect: (row) => panel.state.disconnectShop(row)
            }
        }
    }
}
