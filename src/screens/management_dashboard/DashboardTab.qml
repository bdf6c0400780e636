pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.ManagementDashboard

// The live sales dashboard: a spinner on the first load, its failure with a retry, else a scrolling
// list: the KPI cards, the window note, the best sellers, the hour and trend charts, payment methods
// and channels beside the stations' load, and the low stock. Pulling the list down reloads it.
Item {
    id: tab
    objectName: "dashboardTab"
    required property DashboardTabState state
    readonly property bool wide: state.twoColumns(width)

    AppSpinner {
        objectName: "dashboardSpinner"
        anchors.centerIn: parent
        visible: tab.state.view === "loading"
    }

    InlineMessage {
        objectName: "dashboardError"
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 80)
        visible: tab.state.view === "error"
        text: tab.state.errorMessage
        error: true
        retryable: true
        onRetry: tab.state.reload()
    }

    Flickable {
        id: list
        objectName: "dashboardList"
        anchors.fill: parent
        visible: tab.state.view === "dashboard"
        contentWidth: width
        contentHeight: body.implicitHeight + 40
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        onDragEnded: {
            if (contentY < -64)
                tab.state.reload()
        }

        Column {
            id: body
            x: 20
            y: 20
            width: list.width - 40

            Flow {
                objectName: "kpiRow"
                width: parent.width
                spacing: 14
                Repeater {
                    // By count: a reload updates the five cards in place.
                    model: tab.state.kpis.length
                    KpiCard {
                        required property int index
                        readonly property var modelData: tab.state.kpis[index] ?? ({})
                        objectName: "kpiCard_" + index
                        width: tab.state.kpiCardWidth(tab.width)
                        height: 112
                        label: modelData.caption
                        value: modelData.value
                        accent: modelData.tone === "bad" ? TilloraTheme.stateRed
                              : modelData.tone === "good" ? TilloraTheme.liveGreen : TilloraTheme.text
                    }
                }
            }

            Item { width: 1; height: 10 }
            AppText {
                objectName: "windowNote"
                width: parent.width
                text: tab.state.windowNote
                muted: true
                textStyle: TilloraTheme.BodySmall
                elide: Text.ElideRight
            }
            Item { width: 1; height: 18 }

            Panel {
                objectName: "topItemsPanel"
                width: parent.width
                title: L10n.t("🔥 Top món bán chạy hôm nay")
                AppText {
                    visible: tab.state.topItems.count === 0
                    horizontalAlignment: Text.AlignHCenter
                    text: L10n.t("Chưa bán món nào")
                    muted: true
                }
                TopItemLine {
                    visible: tab.state.topItems.count > 0
                    header: true
                    title: L10n.t("MÓN")
                    qty: L10n.t("SL")
                    revenue: L10n.t("DOANH THU")
                }
                Repeater {
                    model: tab.state.topItems
                    TopItemLine {
                        required property int rank
                        required title
                        required qty
                        required revenue
                        objectName: "topItem_" + (rank - 1)
                        rankNumber: rank
                    }
                }
            }

            Item { width: 1; height: 16 }
            GridLayout {
                width: parent.width
                columns: tab.wide ? 2 : 1
                columnSpacing: 16
                rowSpacing: 16

                Panel {
                    objectName: "hourPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    title: L10n.t("Doanh thu theo giờ")
                    VerticalBarChart {
                        objectName: "hourChart"
                        barData: tab.state.hourBars
                        emptyText: L10n.t("Chưa có doanh thu hôm nay")
                    }
                }
                Panel {
                    objectName: "trendPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    title: L10n.t("Doanh thu theo thời gian")
                    trailing: SegmentedTabs {
                        objectName: "trendTabs"
                        labels: tab.state.trendLabels
                        selectedIndex: tab.state.trendIndex
                        onIndexTapped: (index) => tab.state.chooseTrend(index)
                    }
                    RowLayout {
                        spacing: TilloraTheme.spacingM
                        Column {
                            Layout.fillWidth: true
                            AppText {
                                objectName: "trendTotal"
                                width: parent.width
                                text: tab.state.trendTotal
                                textStyle: TilloraTheme.HeadlineSmall
                                font.weight: Font.Bold
                                elide: Text.ElideRight
                            }
                            AppText {
                                width: parent.width
                                text: tab.state.trendSubtitle
                                textStyle: TilloraTheme.BodySmall
                                muted: true
                                elide: Text.ElideRight
                            }
                        }
                        TrendStat {
                            objectName: "trendAverage"
                            caption: L10n.t("TB/KỲ")
                            value: tab.state.trendAverage
                        }
                        TrendStat {
                            objectName: "trendHighest"
                            caption: L10n.t("CAO NHẤT")
                            value: tab.state.trendHighest
                        }
                    }
                    Item { width: 1; height: 2 }
                    VerticalBarChart {
                        objectName: "trendChart"
                        barData: tab.state.trendBars
                        emptyText: L10n.t("Chưa có doanh thu trong kỳ này")
                    }
                }
            }

            Item { width: 1; height: 16 }
            GridLayout {
                width: parent.width
                columns: tab.wide ? 2 : 1
                columnSpacing: 16
                rowSpacing: 16

                Panel {
                    objectName: "paymentPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    title: tab.state.paymentTitle
                    StatBars {
                        objectName: "methodRows"
                        rows: tab.state.methodRows
                    }
                    Item { width: 1; height: 4 }
                    AppText {
                        text: L10n.t("Doanh thu theo kênh")
                        font.weight: Font.Bold
                    }
                    StatBars {
                        objectName: "channelRows"
                        rows: tab.state.channelRows
                    }
                }
                Panel {
                    objectName: "stationPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    title: L10n.t("Tải các station")
                    StatBars {
                        objectName: "stationRows"
                        rows: tab.state.stationRows
                    }
                }
            }

            Item { width: 1; height: 16; visible: lowStockPanel.visible }
            Panel {
                id: lowStockPanel
                objectName: "lowStockPanel"
                width: parent.width
                visible: tab.state.lowStock.count > 0
                title: tab.state.lowStockTitle
                Repeater {
                    model: tab.state.lowStock
                    RowLayout {
                        id: lowRow
                        required property int index
                        required property string name
                        required property string stockText
                        required property bool critical
                        objectName: "lowStock_" + index
                        spacing: TilloraTheme.spacingM
                        AppText {
                            Layout.fillWidth: true
                            text: lowRow.name
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        AppText {
                            text: lowRow.stockText
                            font.weight: Font.Bold
                            color: lowRow.critical ? TilloraTheme.stateRed : TilloraTheme.amberText
                        }
                    }
                }
            }
        }
    }
}
