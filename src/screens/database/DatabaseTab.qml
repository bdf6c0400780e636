pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Database

// The database tab: the first load's spinner or its error with a retry, then this client's facts,
// the key figures, the live health, the three cards (engine with the integrity check, the reset,
// the statistics) and the two count grids. Pulled down past the top: reloads.
Item {
    id: tab
    objectName: "databaseTabView"
    required property DatabaseTabState state
    readonly property real contentWidth: width - 2 * TilloraTheme.spacingL

    function toneColor(tone: string): color {
        switch (tone) {
        case "red": return TilloraTheme.stateRed
        case "amber": return TilloraTheme.stateAmber
        case "green": return TilloraTheme.liveGreen
        case "grey": return TilloraTheme.textFaint
        case "accent": return TilloraTheme.primary
        default: return TilloraTheme.text
        }
    }

    Timer {
        interval: 0
        running: true
        onTriggered: tab.state.start()
    }

    ListBody {
        anchors.fill: parent
        name: "database"
        spinnerSize: 26
        view: tab.state.bodyView
        errorText: tab.state.errorMessage
        onRetry: tab.state.reload()

        Flickable {
            id: scroller
            objectName: "databaseScroll"
            anchors.fill: parent
            contentWidth: width
            contentHeight: body.height + 2 * TilloraTheme.spacingL
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            onDragEnded: if (contentY < -80) tab.state.reload()

            Column {
                id: body
                x: TilloraTheme.spacingL
                y: TilloraTheme.spacingL
                width: tab.contentWidth
                spacing: TilloraTheme.spacingL

                Panel {
                    objectName: "databaseAppBlock"
                    width: parent.width
                    title: L10n.t("Ứng dụng hiện tại")
                    Repeater {
                        model: tab.state.appRows
                        Row {
                            id: appRow
                            required property var modelData
                            spacing: TilloraTheme.spacingS
                            AppText {
                                width: 96
                                text: appRow.modelData.label
                                muted: true
                            }
                            AppText {
                                width: tab.contentWidth - 96 - 2 * TilloraTheme.spacingL - appRow.spacing
                                text: appRow.modelData.value
                                font.weight: Font.Bold
                                elide: Text.ElideRight
                            }
                        }
                    }
                }

                Grid {
                    id: kpiRow
                    objectName: "databaseKpis"
                    width: parent.width
                    columns: width >= 960 ? 3 : 1
                    spacing: 12
                    Repeater {
                        model: tab.state.kpis
                        KpiCard {
                            required property var modelData
                            width: (kpiRow.width - (kpiRow.columns - 1) * kpiRow.spacing) / kpiRow.columns
                            label: modelData.label
                            value: modelData.value
                            accent: tab.toneColor(modelData.tone)
                        }
                    }
                }

                Panel {
                    objectName: "databaseHealth"
                    width: parent.width
                    title: L10n.t("Sự sống của server (tự làm mới mỗi 5s)")
                    trailing: AppText {
                        objectName: "databaseCheckedAt"
                        visible: text !== ""
                        text: tab.state.checkedAtText
                        muted: true
                    }
                    Grid {
                        id: healthRow
                        width: parent.width
                        columns: width >= 760 ? 4 : 1
                        spacing: 10
                        Repeater {
                            model: tab.state.healthCards
                            KpiCard {
                                required property var modelData
                                required property int index
                                objectName: "healthCard_" + index
                                width: (healthRow.width - (healthRow.columns - 1) * healthRow.spacing) / healthRow.columns
                                label: modelData.label
                                value: modelData.value
                                accent: tab.toneColor(modelData.tone)
                            }
                        }
                    }
                }

                Flow {
                    id: cards
                    readonly property int columns: tab.contentWidth >= 1480 ? 4 : tab.contentWidth >= 1120 ? 3
                                                   : tab.contentWidth >= 720 ? 2 : 1
                    readonly property real cardWidth: (width - (columns - 1) * spacing) / columns
                    width: parent.width
                    spacing: 14

                    DbCard {
                        objectName: "engineCard"
                        width: cards.cardWidth
                        iconName: "settings"
                        title: L10n.t("Động cơ CSDL Local")
                        description: L10n.t("Quản lý và kiểm tra sức khỏe cơ sở dữ liệu SQLite tại cửa hàng")
                        Repeater {
                            model: tab.state.engineLines
                            DbInfoLine {
                                required property var modelData
                                width: cards.cardWidth - 2 * TilloraTheme.spacingL
                                label: modelData.label
                                value: modelData.value
                            }
                        }
                        AppButton {
                            objectName: "integrityButton"
                            width: cards.cardWidth - 2 * TilloraTheme.spacingL
                            text: L10n.t("Kiểm tra tính toàn vẹn")
                            iconName: "shield"
                            enabled: !tab.state.busy
                            onClicked: tab.state.checkIntegrity()
                        }
                    }

                    DbCard {
                        objectName: "resetCard"
                        width: cards.cardWidth
                        iconName: "trash"
                        title: L10n.t("Dọn dữ liệu giao dịch")
                        description: L10n.t("Dọn đơn hàng chạy thử trước khi khai trương. Không tạo database phụ.")
                        AppButton {
                            objectName: "resetButton"
                            width: cards.cardWidth - 2 * TilloraTheme.spacingL
                            kind: AppButton.Outlined
                            danger: true
                            text: L10n.t("Dọn sạch giao dịch & reset bàn")
                            iconName: "trash"
                            enabled: !tab.state.busy
                            onClicked: tab.state.resetTransactions()
                        }
                        Rectangle {
                            width: cards.cardWidth - 2 * TilloraTheme.spacingL
                            height: notice.implicitHeight + 2 * TilloraTheme.spacingM
                            radius: TilloraTheme.cardRadius
                            color: TilloraTheme.errorContainer
                            border.color: TilloraTheme.stateRed
                            AppText {
                                id: notice
                                x: TilloraTheme.spacingM
                                y: TilloraTheme.spacingM
                                width: parent.width - 2 * TilloraTheme.spacingM
                                wrapMode: Text.Wrap
                                color: TilloraTheme.error
                                text: L10n.t("Thao tác dọn sạch giao dịch sẽ xóa vĩnh viễn toàn bộ hóa đơn, ca làm và chi phí trong database chính.")
                            }
                        }
                    }

                    DbCard {
                        objectName: "statsCard"
                        width: cards.cardWidth
                        iconName: "grid"
                        title: L10n.t("Thống kê Cơ sở dữ liệu")
                        description: L10n.t("Số lượng bảng ghi hiện tại trong hệ thống CSDL local")
                        Repeater {
                            model: tab.state.statsLines
                            DbInfoLine {
                                required property var modelData
                                width: cards.cardWidth - 2 * TilloraTheme.spacingL
                                label: modelData.label
                                value: modelData.value
                                valueColor: tab.toneColor(modelData.tone)
                            }
                        }
                    }
                }

                Panel {
                    objectName: "configCounts"
                    width: parent.width
                    title: L10n.t("Bảng cấu hình (giữ khi reset)")
                    DbCountGrid {
                        width: parent.width
                        chips: tab.state.configChips
                    }
                }
                Panel {
                    objectName: "transactionCounts"
                    width: parent.width
                    title: L10n.t("Bảng giao dịch")
                    DbCountGrid {
                        width: parent.width
                        chips: tab.state.transactionChips
                    }
                }
            }
        }
    }
}
