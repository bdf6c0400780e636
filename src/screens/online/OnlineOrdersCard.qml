pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// One order of the list: the channel, its code and status; the bill; the first item with its
// thumbnail; the customer and the total; time, payment, tracking and an unlinked-goods mark; then the
// next step, "In tem" and "Chi tiết". A tap elsewhere on the card opens the detail.
Rectangle {
    id: card
    required property OnlineOrdersSectionState state
    required property string orderId
    required property string providerKey
    required property string shopDomain
    required property string codeText
    required property string code
    required property string statusLabel
    required property color statusColor
    required property string billNo
    required property string itemName
    required property string qtyText
    required property string thumb
    required property string customerText
    required property string totalText
    required property string createdText
    required property string paymentText
    required property string trackingText
    required property string tracking
    required property bool needsMapping
    required property string quickLabel
    required property bool acting
    required property bool selected

    objectName: "onlineOrderCard_" + orderId
    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: TilloraTheme.surface
    border.width: selected ? 1.5 : 1
    border.color: selected ? OnlineVocabulary.accent : TilloraTheme.cardBorder

    // Below everything else: a press on a button or a chip stays there.
    MouseArea {
        anchors.fill: parent
        onClicked: card.state.openDetail(card.orderId)
    }

    Row {
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 8

        OnlineOrdersTick {
            objectName: "onlineOrderTick_" + card.orderId
            visible: card.state.hasBulk
            checked: card.selected
            onToggledByUser: (on) => card.state.setSelected(card.orderId, on)
        }

        Column {
            id: column
            width: parent.width - (card.state.hasBulk ? 30 : 0)
            spacing: 8

            Item {
                width: parent.width
                height: Math.max(head.implicitHeight, pill.implicitHeight)
                Row {
                    id: head
                    spacing: 10
                    anchors.verticalCenter: parent.verticalCenter
                    ProviderBadge {
                        anchors.verticalCenter: parent.verticalCenter
                        provider: card.providerKey
                        label: card.shopDomain
                    }
                    OnlineOrdersCopyChip {
                        objectName: "onlineOrderCode_" + card.orderId
                        anchors.verticalCenter: parent.verticalCenter
                        visible: card.codeText !== ""
                        text: card.codeText
                        onCopied: card.state.copy(card.code, "mã đơn")
                    }
                }
                OnlinePill {
                    id: pill
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    label: card.statusLabel
                    color: card.statusColor
                }
            }

            Row {
                visible: card.billNo !== ""
                spacing: 6
                AppIcon {
                    name: "receipt"
                    size: 16
                    color: OnlineVocabulary.accent
                }
                AppText {
                    objectName: "onlineOrderBill_" + card.orderId
                    text: card.billNo
                    color: OnlineVocabulary.accent
                    font.family: TilloraTheme.monoFontFamily
                    font.underline: true
                    MouseArea {
                        anchors.fill: parent
                        onClicked: card.state.openDetail(card.orderId)
                    }
                }
            }

            Row {
                width: parent.width
                spacing: 10
                Rectangle {
                    width: 46
                    height: 46
                    radius: 8
                    color: TilloraTheme.fieldFill
                    border.color: TilloraTheme.cardBorder
                    clip: true
                    AppIcon {
                        anchors.centerIn: parent
                        visible: image.status !== Image.Ready
                        name: "image"
                        size: 20
                        color: TilloraTheme.textFaint
                    }
                    Image {
                        id: image
                        anchors.fill: parent
                        visible: status === Image.Ready
                        source: card.thumb
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        sourceSize.width: 92
                        sourceSize.height: 92
                    }
                }
                Column {
                    width: parent.width - 56
                    spacing: 2
                    AppText {
                        width: parent.width
                        text: card.itemName
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        font.weight: Font.DemiBold
                    }
                    AppText {
                        objectName: "onlineOrderQty_" + card.orderId
                        width: parent.width
                        text: card.qtyText
                        muted: true
                        textStyle: TilloraTheme.BodySmall
                    }
                }
            }

            Item {
                width: parent.width
                height: Math.max(customer.implicitHeight, total.implicitHeight)
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    width: parent.width - total.implicitWidth - 12
                    AppIcon {
                        name: "person"
                        size: 16
                        color: TilloraTheme.textMuted
                    }
                    AppText {
                        id: customer
                        width: parent.width - 22
                        text: card.customerText
                        elide: Text.ElideRight
                    }
                }
                AppText {
                    id: total
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.totalText
                    textStyle: TilloraTheme.TitleMedium
                    font.weight: Font.Black
                }
            }

            Flow {
                width: parent.width
                spacing: 12
                AppText {
                    visible: card.createdText !== ""
                    text: card.createdText
                    muted: true
                    textStyle: TilloraTheme.BodySmall
                }
                AppText {
                    visible: card.paymentText !== ""
                    text: card.paymentText
                    muted: true
                    textStyle: TilloraTheme.BodySmall
                }
                OnlineOrdersCopyChip {
                    visible: card.trackingText !== ""
                    text: card.trackingText
                    onCopied: card.state.copy(card.tracking, "mã vận đơn")
                }
                OnlinePill {
                    visible: card.needsMapping
                    label: "Chưa liên kết hàng"
                    color: TilloraTheme.error
                }
            }

            Flow {
                layoutDirection: Qt.RightToLeft
                width: parent.width
                spacing: 6
                AppButton {
                    objectName: "onlineOrderDetail_" + card.orderId
                    kind: AppButton.Outlined
                    text: L10n.t("Chi tiết")
                    onClicked: card.state.openDetail(card.orderId)
                }
                AppButton {
                    objectName: "onlineOrderPrint_" + card.orderId
                    kind: AppButton.Outlined
                    iconName: "print"
                    text: L10n.t("In tem")
                    onClicked: card.state.printLabel(card.orderId)
                }
                AppButton {
                    objectName: "onlineOrderQuick_" + card.orderId
                    visible: card.quickLabel !== ""
                    text: card.quickLabel
                    busy: card.acting
                    enabled: !card.acting
                    onClicked: card.state.runQuick(card.orderId)
                }
            }
        }
    }
}
