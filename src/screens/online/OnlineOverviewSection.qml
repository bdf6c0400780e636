pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Online

// The overview: while a load runs only the spinner; a failed load its error with "Thử lại"; else
// "Việc cần làm" with the five bucket tiles (each opens the order list), and "Kết nối kênh bán" with
// the Haravan card (its state, the way to the channel set-up, the count of all online orders). Pull
// the page down and let go to load again.
ListBody {
    id: section
    objectName: "onlineOverview"
    required property OnlineOverviewSectionState state
    name: "onlineOverview"
    view: section.state.bodyView
    errorText: section.state.errorMessage
    onRetry: section.state.reload()

    Flickable {
        id: page
        objectName: "onlineOverviewPage"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: content.height + 40
        // Pulled down past its top and let go: load again.
        onDragEnded: {
            if (verticalOvershoot < -72)
                section.state.reload()
        }

        Column {
            id: content
            x: 20
            y: 20
            width: page.width - 40
            spacing: 14

            AppText {
                text: L10n.t("Việc cần làm")
                font.pixelSize: TilloraTheme.titleMedium
                font.weight: Font.Black
            }
            Flow {
                objectName: "onlineTiles"
                width: parent.width
                spacing: 14
                Repeater {
                    model: section.state.tiles
                    delegate: OnlineTile {
                        required property var modelData
                        objectName: "onlineTile_" + modelData.key
                        label: modelData.label
                        count: modelData.count
                        tone: modelData.color
                        icon: modelData.icon
                        onTapped: section.state.openOrders()
                    }
                }
            }
            // 26 below the tiles.
            Item {
                width: 1
                height: 12
            }
            AppText {
                text: L10n.t("Kết nối kênh bán")
                font.pixelSize: TilloraTheme.titleMedium
                font.weight: Font.Black
            }
            Rectangle {
                objectName: "onlineConnectorCard"
                width: parent.width
                height: card.height + 32
                radius: 14
                color: TilloraTheme.surface
                border.color: TilloraTheme.cardBorder
                border.width: 1

                Column {
                    id: card
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 10

                    Item {
                        width: parent.width
                        height: Math.max(setup.implicitHeight, badgeRow.implicitHeight)
                        Row {
                            id: badgeRow
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: TilloraTheme.spacingM
                            ProviderBadge {
                                anchors.verticalCenter: parent.verticalCenter
                                provider: "haravan"
                            }
                            OnlinePill {
                                objectName: "onlineConnectorPill"
                                anchors.verticalCenter: parent.verticalCenter
                                label: section.state.connectorLabel
                                color: section.state.connectorColor
                            }
                        }
                        AppButton {
                            id: setup
                            objectName: "onlineSetupChannels"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            kind: AppButton.Plain
                            text: L10n.t("Thiết lập kênh")
                            onClicked: section.state.openChannels()
                        }
                    }
                    AppText {
                        width: parent.width
                        wrapMode: Text.Wrap
                        muted: true
                        text: L10n.t("Shopee, TikTok Shop, Lazada, Tiki, Facebook, Instagram, Zalo OA — cấu hình và cấp quyền trong mục Thiết lập kênh. Doanh thu online đi qua kho, báo cáo và hóa đơn như đơn tại quầy.")
                    }
                    AppText {
                        objectName: "onlineTotal"
                        text: section.state.totalText
                        font.weight: Font.Bold
                    }
                }
            }
        }
    }
    ScrollHint {
        flickable: page
        fadeColor: TilloraTheme.pageBackground
        visible: page.visible && scrolls
    }
}
