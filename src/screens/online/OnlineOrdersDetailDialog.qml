pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Online

// One online order: the channel, code and status; the order and shipping tabs; and the actions its
// status allows, with the staff to assign it to. While it loads (or failed) only the spinner or the
// error shows; a tap outside closes it at any time.
DialogFrame {
    id: dialog
    objectName: "onlineOrderDetailDialog"
    required property OnlineOrdersDetailDialogState state
    readonly property bool shown: state.bodyView === "content"

    title: shown ? state.title : ""
    preferredWidth: 640
    dismissOnScrim: true
    onDismissed: state.cancel()

    Item {
        width: parent.width
        height: 240
        visible: dialog.state.bodyView === "loading"
        AppSpinner {
            objectName: "onlineOrderDetailLoading"
            anchors.centerIn: parent
            size: 36
        }
    }
    InlineMessage {
        objectName: "onlineOrderDetailError"
        width: parent.width
        visible: dialog.state.bodyView === "error"
        text: dialog.state.errorText
        error: true
        retryable: true
        onRetry: dialog.state.retry()
    }

    Item {
        visible: dialog.shown
        width: parent.width
        height: identity.implicitHeight
        Row {
            id: identity
            spacing: 10
            anchors.verticalCenter: parent.verticalCenter
            ProviderBadge {
                anchors.verticalCenter: parent.verticalCenter
                provider: dialog.state.providerKey
                label: dialog.state.shopDomain
            }
            AppText {
                objectName: "onlineOrderDetailCode"
                anchors.verticalCenter: parent.verticalCenter
                visible: text !== ""
                text: dialog.state.codeText
                font.family: TilloraTheme.monoFontFamily
                font.weight: Font.Bold
            }
        }
        OnlinePill {
            objectName: "onlineOrderDetailStatus"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            label: dialog.state.statusLabel
            color: dialog.state.statusColor
        }
    }

    Row {
        visible: dialog.shown
        spacing: 8
        Repeater {
            model: dialog.state.tabLabels
            delegate: AppButton {
                required property string modelData
                required property int index
                objectName: "onlineOrderDetailTab_" + index
                kind: dialog.state.tab === index ? AppButton.Filled : AppButton.Outlined
                text: modelData
                onClicked: dialog.state.selectTab(index)
            }
        }
    }

    // Order information.
    Column {
        id: infoColumn
        objectName: "onlineOrderDetailInfo"
        visible: dialog.shown && dialog.state.tab === 0
        width: parent.width
        spacing: 8
        Repeater {
            model: dialog.state.infoRows
            delegate: OnlineOrdersKeyValue {
                required property var modelData
                width: infoColumn.width
                label: modelData.label
                value: modelData.value
            }
        }
        AppText {
            text: dialog.state.itemsHeading
            font.weight: Font.Bold
        }
        Repeater {
            model: dialog.state.items
            delegate: Item {
                id: line
                required property var modelData
                required property int index
                objectName: "onlineOrderDetailItem_" + index
                width: infoColumn.width
                height: Math.max(nameColumn.implicitHeight, amount.implicitHeight)
                Column {
                    id: nameColumn
                    width: parent.width - 220
                    AppText {
                        width: parent.width
                        text: line.modelData.name
                        wrapMode: Text.Wrap
                    }
                    AppText {
                        visible: text !== ""
                        text: line.modelData.unlinkedText
                        color: TilloraTheme.error
                        textStyle: TilloraTheme.BodySmall
                    }
                }
                AppText {
                    objectName: "onlineOrderDetailQty_" + line.index
                    x: parent.width - 210
                    width: 70
                    text: line.modelData.qtyText
                    horizontalAlignment: Text.AlignRight
                }
                AppText {
                    id: amount
                    objectName: "onlineOrderDetailAmount_" + line.index
                    anchors.right: parent.right
                    width: 130
                    text: line.modelData.amountText
                    horizontalAlignment: Text.AlignRight
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
        Repeater {
            model: dialog.state.totals
            delegate: Item {
                id: totalRow
                required property var modelData
                width: infoColumn.width
                height: totalValue.implicitHeight
                AppText {
                    text: totalRow.modelData.label
                    font.weight: totalRow.modelData.strong ? Font.Bold : Font.Normal
                }
                AppText {
                    id: totalValue
                    anchors.right: parent.right
                    text: totalRow.modelData.value
                    textStyle: totalRow.modelData.strong ? TilloraTheme.TitleMedium : TilloraTheme.BodyMedium
                    font.weight: totalRow.modelData.strong ? Font.Black : Font.Normal
                }
            }
        }
        InlineMessage {
            objectName: "onlineOrderDetailUnmapped"
            visible: dialog.state.unmappedText !== ""
            width: parent.width
            text: dialog.state.unmappedText
            error: true
        }
    }

    // Shipping information.
    Column {
        id: shippingColumn
        objectName: "onlineOrderDetailShipping"
        visible: dialog.shown && dialog.state.tab === 1
        width: parent.width
        spacing: 8
        Repeater {
            model: dialog.state.shippingRows
            delegate: OnlineOrdersKeyValue {
                required property var modelData
                width: shippingColumn.width
                label: modelData.label
                value: modelData.value
            }
        }
        AppButton {
            objectName: "onlineOrderDetailPrintWaybill"
            kind: AppButton.Outlined
            iconName: "print"
            text: dialog.state.printWaybillLabel
            enabled: !dialog.state.busy
            onClicked: dialog.state.printLabel()
        }
    }

    Rectangle {
        visible: dialog.shown
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }

    Flow {
        objectName: "onlineOrderDetailActions"
        visible: dialog.shown
        width: parent.width
        spacing: 8
        Repeater {
            model: dialog.state.actions
            delegate: AppButton {
                id: actionButton
                required property var modelData
                objectName: "onlineOrderAction_" + modelData.key
                kind: modelData.style === "filled" ? AppButton.Filled
                      : modelData.style === "dangerText" ? AppButton.Plain : AppButton.Outlined
                danger: modelData.style === "dangerOutlined" || modelData.style === "dangerText"
                iconName: modelData.icon
                text: modelData.label
                enabled: !dialog.state.busy
                onClicked: {
                    if (modelData.key === "assign")
                        assignMenu.open()
                    else
                        dialog.state.run(modelData.key)
                }
                T.Popup {
                    id: assignMenu
                    y: actionButton.height + 4
                    width: 240
                    padding: 4
                    implicitHeight: Math.min(contentItem.implicitHeight + 8, 320)
                    background: Rectangle {
                        radius: TilloraTheme.fieldRadius
                        color: TilloraTheme.surface
                        border.color: TilloraTheme.cardBorder
                    }
                    contentItem: ListView {
                        objectName: "onlineAssignList"
                        clip: true
                        implicitHeight: contentHeight
                        model: dialog.state.users
                        delegate: AppButton {
                            required property var modelData
                            objectName: "onlineAssign_" + modelData.id
                            width: ListView.view ? ListView.view.width : 0
                            kind: AppButton.Plain
                            text: modelData.name
                            onClicked: {
                                assignMenu.close()
                                dialog.state.assign(modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }

    actions: [
        AppButton {
            objectName: "onlineOrderDetailClose"
            visible: dialog.shown
            kind: AppButton.Plain
            text: L10n.t("Đóng")
            onClicked: dialog.state.cancel()
        }
    ]
}
