pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsIntegrations

// "Liên kết": the partner channels on the left, the selected one's detail on the right. A failed
// reload keeps what the last load showed.
SettingsPanelScaffold {
    id: panel
    objectName: "integrationsPanel"
    required property IntegrationsPanelState state

    title: L10n.t("Liên kết")
    refreshAction: () => panel.state.reload()

    SettingsStateView {
        anchors.fill: parent
        loading: panel.state.loading && !panel.state.hasData
        error: panel.state.failed && !panel.state.hasData ? panel.state.errorText : null
        onRetry: panel.state.reload()

        Item {
            anchors.fill: parent

            ListView {
                id: channelList
                objectName: "integrationChannelList"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: Math.min(300, Math.max(200, parent.width * 0.35))
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: panel.state.channels
                delegate: IntegrationChannelRow {
                    width: channelList.width
                    onPicked: (key) => panel.state.select(key)
                }
            }
            Rectangle {
                id: divider
                anchors.left: channelList.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: 1
                color: TilloraTheme.cardBorder
            }

            Item {
                anchors.left: divider.right
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom

                IntegrationDetailPane {
                    objectName: "integrationDetailPane"
                    anchors.fill: parent
                    visible: panel.state.paneKind === "standard" || panel.state.paneKind === "static_qr"
                    state: panel.state
                }
                ErpConfigView {
                    objectName: "erpConfigView"
                    anchors.fill: parent
                    visible: panel.state.paneKind === "erp"
                    state: panel.state.erp
                }
                // The marketplace channels have views of their own: the shop connection panel.
                Flickable {
                    id: marketplacePane
                    objectName: "integrationMarketplacePane"
                    anchors.fill: parent
                    visible: panel.state.paneKind === "marketplace" && panel.state.marketplacePanel !== null
                    clip: true
                    contentWidth: width
                    contentHeight: marketplaceView.height + 2 * TilloraTheme.spacingL
                    Loader {
                        id: marketplaceView
                        x: TilloraTheme.spacingL
                        y: TilloraTheme.spacingL
                        width: marketplacePane.width - 2 * TilloraTheme.spacingL
                    }
                    function show() {
                        if (panel.state.marketplacePanel)
                            marketplaceView.setSource("qrc:/Tillora/Screens/Online/MarketplaceConnectPanel.qml",
                                                      { state: panel.state.marketplacePanel })
                        else
                            marketplaceView.source = ""
                    }
                    Connections {
                        target: panel.state
                        function onMarketplacePanelChanged() { marketplacePane.show() }
                    }
                    Component.onCompleted: show()
                }
                ScrollHint {
                    flickable: marketplacePane
                    fadeColor: TilloraTheme.surface
                    visible: marketplacePane.visible && scrolls
                }
                Column {
                    objectName: "integrationOwnView"
                    visible: panel.state.paneKind === "marketplace" && panel.state.marketplacePanel === null
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 2 * TilloraTheme.spacingXl, 480)
                    spacing: TilloraTheme.spacingS
                    AppText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: panel.state.channelEmoji + "  " + panel.state.channelName
                        textStyle: TilloraTheme.TitleMedium
                    }
                    AppText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: panel.state.channelDescription
                        muted: true
                        wrapMode: Text.Wrap
                    }
                }
            }

            HaravanSessionsOverlay {
                objectName: "haravanSessionsOverlay"
                anchors.fill: parent
                state: panel.state.haravan
            }

            // The last test's answer.
            Rectangle {
                objectName: "integrationTestResult"
                visible: panel.state.testResultShown
                anchors.fill: parent
                color: TilloraTheme.scrim
                TapHandler {}
                Rectangle {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 2 * TilloraTheme.spacingXl, 420)
                    height: resultColumn.implicitHeight + 2 * TilloraTheme.spacingL
                    radius: TilloraTheme.dialogRadius
                    color: TilloraTheme.surface
                    Column {
                        id: resultColumn
                        x: TilloraTheme.spacingL
                        y: TilloraTheme.spacingL
                        width: parent.width - 2 * TilloraTheme.spacingL
                        spacing: TilloraTheme.spacingM
                        Row {
                            spacing: TilloraTheme.spacingS
                            AppIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: panel.state.testResultOk ? "check" : "alert"
                                color: panel.state.testResultOk ? TilloraTheme.success : TilloraTheme.error
                            }
                            AppText {
                                objectName: "integrationTestResultTitle"
                                anchors.verticalCenter: parent.verticalCenter
                                text: panel.state.testResultTitle
                                textStyle: TilloraTheme.TitleMedium
                            }
                        }
                        AppText {
                            objectName: "integrationTestResultMessage"
                            width: parent.width
                            text: panel.state.testResultMessage
                            wrapMode: Text.Wrap
                        }
                        AppButton {
                            objectName: "integrationTestResultClose"
                            anchors.right: parent.right
                            kind: AppButton.Plain
                            text: L10n.t("Đóng")
                            onClicked: panel.state.dismissTestResult()
                        }
                    }
                }
            }
        }
    }
}
