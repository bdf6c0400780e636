pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings
import Tillora.Screens.SettingsConnections

// "Kết nối": network and storage, the live devices beside the card terminal, the printer registry,
// then the recent print jobs, on one scrolling page. Side by side from 900 wide, one above the other below.
SettingsPanelScaffold {
    id: panel
    objectName: "connectionsPanel"
    required property ConnectionsPanelState state

    title: L10n.t("Kết nối")
    refreshAction: () => panel.state.refresh()

    SettingsStateView {
        anchors.fill: parent
        // Later loads keep the page and refresh it in place.
        loading: panel.state.loading && !panel.state.measured
        error: panel.state.failed && !panel.state.measured ? panel.state.errorText : null
        onRetry: panel.state.refresh()

        Flickable {
            id: scroller
            objectName: "connectionsScroller"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: page.height + 36

            Column {
                id: page
                x: 18
                y: 18
                width: scroller.width - 36
                spacing: 16
                readonly property bool wide: width >= 900
                readonly property real half: wide ? (width - 16) / 2 : width

                Grid {
                    columns: page.wide ? 2 : 1
                    columnSpacing: 16
                    rowSpacing: 16
                    Panel {
                        objectName: "connectionsNetwork"
                        width: page.half
                        title: L10n.t("Mạng & kết nối")
                        ConnInfoRow {
                            label: "Internet"
                            ConnPill {
                                objectName: "connectionsInternet"
                                anchors.right: parent.right
                                maximumWidth: parent.width
                                text: panel.state.internetPill.text
                                tone: panel.state.internetPill.color
                            }
                        }
                        ConnInfoRow {
                            label: L10n.t("Máy chủ (API)")
                            ConnPill {
                                objectName: "connectionsApi"
                                anchors.right: parent.right
                                maximumWidth: parent.width
                                text: panel.state.apiPill.text
                                tone: panel.state.apiPill.color
                            }
                        }
                        ConnInfoRow {
                            label: L10n.t("Realtime (socket)")
                            ConnPill {
                                objectName: "connectionsRealtime"
                                anchors.right: parent.right
                                maximumWidth: parent.width
                                text: panel.state.realtimePill.text
                                tone: panel.state.realtimePill.color
                            }
                        }
                        ConnInfoRow {
                            label: L10n.t("Địa chỉ đo (endpoint)")
                            AppText {
                                objectName: "connectionsEndpoint"
                                width: parent.width
                                horizontalAlignment: Text.AlignRight
                                wrapMode: Text.WrapAnywhere
                                font.family: TilloraTheme.monoFontFamily
                                text: panel.state.endpointText
                            }
                        }
                        ConnInfoRow {
                            label: L10n.t("Địa chỉ Server (IP LAN)")
                            divided: false
                            AppText {
                                objectName: "connectionsServerIps"
                                width: parent.width
                                horizontalAlignment: Text.AlignRight
                                wrapMode: Text.WrapAnywhere
                                font.family: TilloraTheme.monoFontFamily
                                text: panel.state.serverIpsText
                            }
                        }
                    }
                    Panel {
                        objectName: "connectionsStorage"
                        width: page.half
                        title: L10n.t("Lưu trữ cục bộ")
                        Repeater {
                            model: panel.state.storageRows
                            delegate: ConnInfoRow {
                                id: storageRow
                                required property var modelData
                                required property int index
                                label: modelData.label
                                divided: index < 2
                                ConnPill {
                                    anchors.right: parent.right
                                    maximumWidth: parent.width
                                    text: storageRow.modelData.text
                                    tone: storageRow.modelData.color
                                }
                            }
                        }
                    }
                }

                Grid {
                    columns: page.wide ? 2 : 1
                    columnSpacing: 16
                    rowSpacing: 16
                    Panel {
                        objectName: "connectionsDevices"
                        width: page.half
                        title: panel.state.devicesTitle
                        AppText {
                            objectName: "connectionsNoDevices"
                            visible: panel.state.devices.count === 0
                            text: L10n.t("Chưa có thiết bị nào kết nối")
                            muted: true
                        }
                        Column {
                            id: devicesColumn
                            Repeater {
                                model: panel.state.devices
                                delegate: ConnDeviceRow {
                                    width: devicesColumn.width
                                }
                            }
                        }
                    }
                    CardTerminalPanel {
                        width: page.half
                        state: panel.state
                    }
                }

                PrinterRegistry {
                    width: page.width
                    state: panel.state
                }

                Panel {
                    objectName: "connectionsJobs"
                    width: page.width
                    title: L10n.t("Job in gần đây")
                    AppText {
                        objectName: "connectionsNoJobs"
                        visible: panel.state.jobs.count === 0
                        text: L10n.t("Chưa có job in nào")
                        muted: true
                    }
                    Column {
                        id: jobsColumn
                        Repeater {
                            model: panel.state.jobs
                            delegate: ConnJobRow {
                                width: jobsColumn.width
                            }
                        }
                    }
                }
            }
        }
    }
}
