pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Online

// Settlement: while a load runs only the spinner; a failed load its error with "Thử lại"; else the four
// totals, the server's note, one card per channel, then "Chi tiết đối soát" with the two filters and
// the order table (the first 100 rows). Pull the list down and let go to load again.
ListBody {
    id: section
    objectName: "onlineRecon"
    required property OnlineReconSectionState state
    name: "onlineRecon"
    view: section.state.bodyView
    errorText: section.state.errorText
    onRetry: section.state.reload()

    // At most 100 rows: one page, its rows made once per load.
    Flickable {
        id: table
        objectName: "onlineReconTable"
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        clip: true
        contentWidth: width
        contentHeight: page.height
        // Pulled down past its top and let go: load again.
        onDragEnded: {
            if (verticalOvershoot < -72)
                section.state.reload()
        }

        Column {
            id: page
            width: table.width
            spacing: 14
            topPadding: 20
            bottomPadding: 0

            Flow {
                objectName: "onlineReconTotals"
                width: parent.width
                spacing: 12
                Repeater {
                    model: section.state.totals
                    delegate: Rectangle {
                        id: figure
                        required property var modelData
                        objectName: "onlineReconTotal_" + modelData.key
                        width: Math.max(180, (table.width - 36) / 4)
                        height: figureColumn.implicitHeight + 28
                        radius: 14
                        color: TilloraTheme.surface
                        border.color: TilloraTheme.cardBorder
                        border.width: 1
                        Column {
                            id: figureColumn
                            x: 16
                            y: 14
                            width: parent.width - 32
                            spacing: 4
                            AppText {
                                text: figure.modelData.label
                                muted: true
                                font.pixelSize: TilloraTheme.denseTextSize
                            }
                            AppText {
                                objectName: "onlineReconTotalValue"
                                width: parent.width
                                elide: Text.ElideRight
                                text: figure.modelData.value
                                color: figure.modelData.tone.valid ? figure.modelData.tone : TilloraTheme.text
                                font.pixelSize: TilloraTheme.titleLarge
                                font.weight: Font.Black
                            }
                        }
                    }
                }
            }

            AppText {
                objectName: "onlineReconNote"
                width: parent.width
                visible: section.state.noteText !== ""
                text: section.state.noteText
                wrapMode: Text.Wrap
                muted: true
                font.italic: true
                font.pixelSize: TilloraTheme.captionTextSize
            }

            Repeater {
                model: section.state.providerCards
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    objectName: "onlineReconProvider_" + modelData.provider
                    width: table.width
                    height: cardRow.implicitHeight + 24
                    radius: 12
                    color: TilloraTheme.surface
                    border.color: TilloraTheme.cardBorder
                    border.width: 1
                    Row {
                        id: cardRow
                        x: 16
                        y: 12
                        width: parent.width - 32
                        Item {
                            width: 150
                            height: cells.implicitHeight
                            ProviderBadge {
                                anchors.verticalCenter: parent.verticalCenter
                                provider: card.modelData.provider
                            }
                        }
                        Row {
                            id: cells
                            width: parent.width - 150
                            Repeater {
                                model: [
                                    { label: L10n.t("Đơn"), value: card.modelData.orders },
                                    { label: L10n.t("Doanh thu"), value: card.modelData.revenue },
                                    { label: L10n.t("Đã TT"), value: card.modelData.settled },
                                    { label: L10n.t("Chưa TT"), value: card.modelData.unsettled }
                                ]
                                delegate: Column {
                                    id: cell
                                    required property var modelData
                                    width: cells.width / 4
                                    spacing: 2
                                    AppText {
                                        text: cell.modelData.label
                                        muted: true
                                        font.pixelSize: TilloraTheme.captionTextSize
                                    }
                                    AppText {
                                        width: parent.width - 8
                                        elide: Text.ElideRight
                                        text: cell.modelData.value
                                        font.weight: Font.Bold
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Item {
                width: parent.width
                height: Math.max(heading.implicitHeight, filters.height) + 6
                AppText {
                    id: heading
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.t("Chi tiết đối soát")
                    font.pixelSize: TilloraTheme.titleMedium
                    font.weight: Font.Black
                }
                Flow {
                    id: filters
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(parent.width - heading.implicitWidth - 16, 440)
                    layoutDirection: Qt.RightToLeft
                    spacing: 8
                    OnlineReconChoiceBox {
                        objectName: "onlineReconProviderFilter"
                        width: 200
                        rows: section.state.providerChoices
                        currentIndex: section.state.providerIndex
                        onChosen: (row) => section.state.chooseProvider(row)
                    }
                    OnlineReconChoiceBox {
                        objectName: "onlineReconSettledFilter"
                        width: 200
                        rows: section.state.settledChoices
                        currentIndex: section.state.settledIndex
                        onChosen: (row) => section.state.chooseSettled(row)
                    }
                }
            }

            OnlineReconRow {
                objectName: "onlineReconHeader"
                width: parent.width
                heading: true
                code: L10n.t("Mã đơn")
                providerText: L10n.t("Sàn")
                customerPays: L10n.t("Khách trả")
                platformPays: L10n.t("Sàn thanh toán")
                statusText: L10n.t("Trạng thái")
            }

            Column {
                width: parent.width
                Repeater {
                    model: section.state.rows
                    delegate: OnlineReconRow {
                        id: rowItem
                        required property int index
                        required property var model
                        objectName: "onlineReconRow_" + index
                        width: table.width
                        code: rowItem.model.code
                        providerText: rowItem.model.providerLabel
                        customerPays: rowItem.model.customerPays
                        platformPays: rowItem.model.platformPays
                        pill: rowItem.model.pillLabel
                        pillTone: rowItem.model.pillColor
                    }
                }
            }

            Item {
                width: table.width
                height: section.state.rows.count === 0 ? 200 : 24
                OnlineEmpty {
                    objectName: "onlineReconEmpty"
                    anchors.centerIn: parent
                    visible: section.state.rows.count === 0
                    icon: "bank"
                    text: L10n.t("Không có bản ghi đối soát")
                }
            }
        }
    }
    ScrollHint {
        flickable: table
        fadeColor: TilloraTheme.pageBackground
        visible: table.visible && scrolls
    }
}
