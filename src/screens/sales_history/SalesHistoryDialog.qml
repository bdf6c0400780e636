pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.SalesHistory

// The sales history: the bills on one side (search, channel, reload, the list and "Xem thêm lịch
// sử"), the selected bill's receipt on the other; side by side from 860 wide, stacked below.
FocusScope {
    id: dialog
    objectName: "salesHistoryDialog"
    required property SalesHistoryDialogState state

    anchors.fill: parent
    focus: true
    Keys.onEscapePressed: dialog.state.cancel()
    Component.onCompleted: forceActiveFocus()
    onParentChanged: if (parent) forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.scrim
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
            // A tap outside the dialog closes it.
            onClicked: dialog.state.cancel()
        }
    }

    Rectangle {
        id: card
        objectName: "dialogCard"
        x: (dialog.width - width) / 2
        y: TilloraTheme.dialogTop(dialog.height, height)
        width: Math.min(1160, dialog.width - 36)
        height: Math.min(760, TilloraTheme.dialogMaxHeight(dialog.height, 18))
        radius: TilloraTheme.dialogRadius
        color: TilloraTheme.surface
        clip: true

        MouseArea { anchors.fill: parent }

        // Header.
        Item {
            id: header
            width: parent.width
            height: headerText.implicitHeight + 2 * TilloraTheme.spacingL
            AppIcon {
                id: headerIcon
                x: TilloraTheme.spacingL
                anchors.verticalCenter: parent.verticalCenter
                name: "receipt"
                color: TilloraTheme.stateTeal
            }
            Column {
                id: headerText
                x: headerIcon.x + headerIcon.width + TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - x - closeButton.width - 2 * TilloraTheme.spacingL
                AppText {
                    width: parent.width
                    text: L10n.t("Lịch sử bán hàng")
                    textStyle: TilloraTheme.TitleLarge
                    elide: Text.ElideRight
                }
                AppText {
                    width: parent.width
                    text: L10n.t("Xem lại đơn đã thanh toán, hóa đơn đã hủy, trạng thái ca và in lại receipt.")
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                    elide: Text.ElideRight
                }
            }
            AppIconButton {
                id: closeButton
                objectName: "closeHistoryButton"
                fingerReach: true
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingL
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                toolTip: L10n.t("Đóng")
                onClicked: dialog.state.cancel()
            }
        }
        Rectangle {
            id: headerRule
            y: header.height
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }

        Item {
            id: body
            readonly property bool wide: width >= 860
            y: headerRule.y + 1
            width: parent.width
            height: parent.height - y

            // ---- The list side
            Item {
                id: listSide
                width: body.wide ? 390 : body.width
                height: body.wide ? body.height : 300

                Column {
                    id: filters
                    x: TilloraTheme.spacingL
                    y: TilloraTheme.spacingL
                    width: parent.width - 2 * TilloraTheme.spacingL
                    spacing: TilloraTheme.spacingS
                    AppTextField {
                        id: search
                        objectName: "historySearch"
                        width: parent.width
                        iconName: "search"
                        placeholderText: L10n.t("Tìm mã đơn / bàn / mã HĐ...")
                        text: dialog.state.searchText
                        input.onTextEdited: dialog.state.editSearch(search.text)
                        onAccepted: dialog.state.submitSearch()
                    }
                    Row {
                        width: parent.width
                        spacing: TilloraTheme.spacingS
                        ChannelBox {
                            objectName: "channelBox"
                            width: parent.width - reloadButton.width - parent.spacing
                            rows: dialog.state.channels
                            currentIndex: dialog.state.channelIndex
                            onChosen: (row) => dialog.state.chooseChannel(row)
                        }
                        AppIconButton {
                            id: reloadButton
                            objectName: "reloadHistoryButton"
                            fingerReach: true
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: "refresh"
                            toolTip: L10n.t("Tải lại")
                            enabled: !dialog.state.loading
                            onClicked: dialog.state.reload()
                        }
                    }
                }
                Rectangle {
                    id: listRule
                    y: filters.y + filters.height + TilloraTheme.spacingM
                    width: parent.width
                    height: 1
                    color: TilloraTheme.cardBorder
                }

                Item {
                    id: listArea
                    y: listRule.y + 1
                    width: parent.width
                    height: parent.height - y

                    AppSpinner {
                        anchors.centerIn: parent
                        visible: dialog.state.loading
                    }
                    InlineMessage {
                        objectName: "historyError"
                        anchors.centerIn: parent
                        width: parent.width - 2 * TilloraTheme.spacingL
                        height: implicitHeight
                        visible: !dialog.state.loading && dialog.state.listError !== ""
                        text: dialog.state.listError
                        error: true
                        retryable: true
                        onRetry: dialog.state.retryList()
                    }
                    AppText {
                        objectName: "historyEmpty"
                        anchors.centerIn: parent
                        visible: !dialog.state.loading && dialog.state.listError === "" && dialog.state.bills.count === 0
                        text: L10n.t("Không có đơn nào")
                        muted: true
                    }
                    ListView {
                        id: list
                        objectName: "historyList"
                        x: TilloraTheme.spacingL
                        y: TilloraTheme.spacingL
                        width: parent.width - 2 * TilloraTheme.spacingL
                        height: parent.height - y - (moreButton.visible ? moreButton.height + TilloraTheme.spacingM : 0)
                                - TilloraTheme.spacingL
                        visible: !dialog.state.loading && dialog.state.listError === "" && dialog.state.bills.count > 0
                        clip: true
                        spacing: 8
                        boundsBehavior: Flickable.StopAtBounds
                        model: dialog.state.bills
                        // The selected bill stays in view (after a reload, a search, a new page).
                        Connections {
                            target: dialog.state
                            function onSelectionChanged() {
                                if (dialog.state.selectedRow >= 0)
                                    list.positionViewAtIndex(dialog.state.selectedRow, ListView.Contain)
                            }
                        }
                        delegate: HistoryRow {
                            width: list.width
                            onTapped: dialog.state.select(index)
                        }
                    }
                    // The next page, under the rows loaded so far.
                    AppButton {
                        id: moreButton
                        objectName: "moreHistoryButton"
                        x: TilloraTheme.spacingL
                        y: list.y + list.height + TilloraTheme.spacingM
                        width: list.width
                        visible: list.visible && dialog.state.hasMore
                        kind: AppButton.Outlined
                        iconName: "expand"
                        text: L10n.t("Xem thêm lịch sử")
                        busy: dialog.state.loadingMore
                        onClicked: dialog.state.loadMore()
                    }
                }
            }
            Rectangle {
                id: sideRule
                x: body.wide ? listSide.width : 0
                y: body.wide ? 0 : listSide.height
                width: body.wide ? 1 : body.width
                height: body.wide ? body.height : 1
                color: TilloraTheme.cardBorder
            }

            // ---- The receipt side
            Item {
                id: receiptSide
                x: body.wide ? sideRule.x + 1 : 0
                y: body.wide ? 0 : sideRule.y + 1
                width: body.width - x
                height: body.height - y

                AppText {
                    objectName: "receiptHint"
                    anchors.centerIn: parent
                    visible: !dialog.state.hasSelection && !dialog.state.loading
                    text: L10n.t("Chọn một đơn để xem chi tiết")
                    muted: true
                }
                Item {
                    anchors.fill: parent
                    anchors.margins: TilloraTheme.spacingL
                    visible: dialog.state.hasSelection || dialog.state.loading

                    AppSpinner {
                        anchors.centerIn: parent
                        visible: dialog.state.receiptLoading
                    }
                    InlineMessage {
                        objectName: "receiptError"
                        anchors.centerIn: parent
                        width: parent.width
                        height: implicitHeight
                        visible: !dialog.state.receiptLoading && dialog.state.receiptError !== ""
                        text: dialog.state.receiptError
                        error: true
                        retryable: true
                        onRetry: dialog.state.retryReceipt()
                    }
                    ReceiptPane {
                        objectName: "receiptPane"
                        anchors.fill: parent
                        visible: !dialog.state.receiptLoading && dialog.state.receiptError === "" && dialog.state.hasReceipt
                        state: dialog.state
                    }
                    AppText {
                        anchors.centerIn: parent
                        visible: !dialog.state.receiptLoading && dialog.state.receiptError === ""
                                 && !dialog.state.hasReceipt && !dialog.state.loading
                        text: L10n.t("Chưa có dữ liệu hóa đơn")
                        muted: true
                    }
                }
            }
        }
    }
}
