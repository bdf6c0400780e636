pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Pos

// Guests' self-orders waiting for staff: the orders on the left, the shown order's items with their
// ticks, the reject reason and the two decisions on the right; "Đóng" below. A press outside does
// not close it.
DialogFrame {
    id: dialog
    objectName: "pendingOrdersDialog"
    required property PendingOrdersDialogState state
    readonly property var texts: state.texts

    preferredWidth: 850
    dismissOnScrim: false
    onDismissed: state.close()

    Row {
        width: parent.width
        spacing: TilloraTheme.spacingM
        AppIcon {
            name: "bell"
            size: 28
            color: TilloraTheme.error
        }
        Column {
            width: parent.width - 28 - TilloraTheme.spacingM
            AppText {
                width: parent.width
                text: dialog.texts.title
                textStyle: TilloraTheme.TitleLarge
                font.weight: Font.Bold
            }
            AppText {
                width: parent.width
                text: dialog.texts.subtitle
                textStyle: TilloraTheme.BodyMedium
                muted: true
                wrapMode: Text.Wrap
            }
        }
    }

    // Loading, failure or nothing waiting.
    Item {
        width: parent.width
        height: 300
        visible: dialog.state.loading || dialog.state.errorText !== "" || dialog.state.empty
        AppSpinner {
            anchors.centerIn: parent
            visible: dialog.state.loading
        }
        InlineMessage {
            objectName: "pendingError"
            anchors.centerIn: parent
            width: parent.width
            visible: !dialog.state.loading && dialog.state.errorText !== ""
            text: dialog.texts.error + ": " + dialog.state.errorText
            error: true
            retryable: true
            onRetry: dialog.state.reload()
        }
        AppText {
            objectName: "pendingEmpty"
            anchors.centerIn: parent
            visible: dialog.state.empty
            text: dialog.texts.empty
            muted: true
        }
    }

    Item {
        id: body
        width: parent.width
        height: 440
        visible: !dialog.state.loading && dialog.state.errorText === "" && !dialog.state.empty

        ListView {
            id: orderList
            objectName: "pendingOrderList"
            width: Math.min(260, body.width * 0.36)
            height: parent.height
            spacing: TilloraTheme.spacingS
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.state.orders
            delegate: Rectangle {
                id: orderCard
                required property int index
                required property var modelData
                objectName: "pendingOrder_" + index
                width: orderList.width
                height: orderTexts.implicitHeight + 2 * TilloraTheme.spacingM
                radius: TilloraTheme.cardRadius
                color: modelData.selected ? TilloraTheme.primaryContainer : TilloraTheme.surface
                border.width: modelData.selected ? 2 : 1
                border.color: modelData.selected ? TilloraTheme.primary : TilloraTheme.cardBorder
                Column {
                    id: orderTexts
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: TilloraTheme.spacingM
                    spacing: 2
                    Item {
                        width: parent.width
                        height: orderLabel.implicitHeight
                        AppText {
                            id: orderLabel
                            anchors.left: parent.left
                            anchors.right: orderTotal.left
                            text: orderCard.modelData.label
                            textStyle: TilloraTheme.TitleSmall
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                        }
                        AppText {
                            id: orderTotal
                            anchors.right: parent.right
                            text: orderCard.modelData.totalText
                            textStyle: TilloraTheme.LabelLarge
                            color: TilloraTheme.primary
                        }
                    }
                    AppText {
                        width: parent.width
                        text: orderCard.modelData.countsText
                        textStyle: TilloraTheme.BodySmall
                        muted: true
                        wrapMode: Text.Wrap
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: dialog.state.selectOrder(orderCard.modelData.orderId)
                }
            }
        }

        Column {
            id: shown
            x: orderList.width + TilloraTheme.spacingL
            width: body.width - x
            height: parent.height
            spacing: TilloraTheme.spacingS

            Item {
                width: parent.width
                height: shownLabel.implicitHeight
                AppText {
                    id: shownLabel
                    objectName: "pendingShownLabel"
                    text: dialog.state.shownLabel
                    textStyle: TilloraTheme.TitleMedium
                    font.weight: Font.Bold
                }
                AppText {
                    anchors.right: parent.right
                    text: dialog.state.shownTotalText
                    textStyle: TilloraTheme.TitleMedium
                    color: TilloraTheme.primary
                }
            }
            AppText {
                width: parent.width
                text: dialog.state.shownCountsText
                textStyle: TilloraTheme.BodySmall
                muted: true
            }

            ListView {
                id: itemList
                objectName: "pendingItemList"
                width: parent.width
                height: shown.height - y - decisions.height - reasonField.height - 2 * shown.spacing
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: dialog.state.items
                delegate: Item {
                    id: itemRow
                    required property int index
                    required property var modelData
                    width: itemList.width
                    height: itemTexts.implicitHeight + 2 * TilloraTheme.spacingS
                    Rectangle {
                        id: tick
                        objectName: "pendingItemTick_" + itemRow.index
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22
                        height: 22
                        radius: 5
                        color: itemRow.modelData.ticked ? TilloraTheme.primary : TilloraTheme.surface
                        border.width: itemRow.modelData.ticked ? 0 : 2
                        border.color: TilloraTheme.fieldBorder
                        AppIcon {
                            anchors.centerIn: parent
                            visible: itemRow.modelData.ticked
                            name: "check"
                            size: 16
                            color: TilloraTheme.onPrimary
                        }
                    }
                    Column {
                        id: itemTexts
                        anchors.left: tick.right
                        anchors.leftMargin: TilloraTheme.spacingM
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        Item {
                            width: parent.width
                            height: itemName.implicitHeight
                            Row {
                                anchors.left: parent.left
                                anchors.right: amount.left
                                spacing: 0
                                AppText {
                                    text: itemRow.modelData.qtyText
                                    textStyle: TilloraTheme.BodyLarge
                                    color: TilloraTheme.primary
                                    font.weight: Font.Bold
                                }
                                AppText {
                                    id: itemName
                                    text: itemRow.modelData.name
                                    textStyle: TilloraTheme.BodyLarge
                                    font.weight: Font.Bold
                                }
                            }
                            AppText {
                                id: amount
                                anchors.right: parent.right
                                text: itemRow.modelData.amountText
                                textStyle: TilloraTheme.BodyMedium
                                muted: true
                            }
                        }
                        AppText {
                            width: parent.width
                            text: itemRow.modelData.meta
                            textStyle: TilloraTheme.BodySmall
                            muted: true
                            wrapMode: Text.Wrap
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: dialog.state.toggleItem(itemRow.modelData.id)
                    }
                }
            }

            AppTextField {
                id: reasonField
                objectName: "pendingReason"
                width: parent.width
                label: dialog.texts.reasonLabel
                placeholderText: dialog.texts.reasonHint
                text: dialog.state.reason
                onTextChanged: dialog.state.reason = text
            }

            Row {
                id: decisions
                anchors.right: parent.right
                spacing: TilloraTheme.spacingS
                AppButton {
                    objectName: "pendingReject"
                    kind: AppButton.Outlined
                    danger: true
                    text: dialog.texts.reject
                    busy: dialog.state.busy
                    enabled: !dialog.state.busy
                    onClicked: dialog.state.rejectItems()
                }
                AppButton {
                    objectName: "pendingAccept"
                    success: true
                    text: dialog.texts.accept
                    busy: dialog.state.busy
                    enabled: !dialog.state.busy
                    onClicked: dialog.state.confirmItems()
                }
            }
        }
    }

    actions: [
        AppButton {
            objectName: "pendingClose"
            kind: AppButton.Plain
            text: dialog.texts.close
            onClicked: dialog.state.close()
        }
    ]
}
