pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SelfOrder

// The guest's cart: the title with "clear", the items already sent with their kitchen status, the
// lines to send, and the total with the send and pay buttons. The menu page's right column, and the
// content of the cart sheet over the picture book (`sheet`: no logo when empty).
Item {
    id: panel
    required property SelfOrderMenuScreenState state
    property bool sheet: false
    // Before the names of its parts: the column's and the sheet's stand side by side.
    property string prefix
    readonly property var texts: state.texts

    Item {
        id: header
        width: parent.width
        height: 52
        AppText {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: panel.texts.cartTitle
            textStyle: TilloraTheme.TitleLarge
            font.weight: Font.Bold
        }
        AppButton {
            objectName: panel.prefix + "clearCartButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: !panel.state.cartEmpty
            kind: AppButton.Plain
            danger: true
            text: panel.texts.clearCartBtn
            onClicked: panel.state.clearCart()
        }
    }

    Column {
        id: sent
        anchors.top: header.bottom
        width: parent.width
        visible: sentList.count > 0
        height: visible ? implicitHeight : 0
        spacing: TilloraTheme.spacingXs
        AppText {
            objectName: panel.prefix + "sentTitle"
            text: panel.state.sentTitle
            textStyle: TilloraTheme.TitleSmall
            font.weight: Font.Bold
            muted: true
        }
        ListView {
            id: sentList
            objectName: panel.prefix + "sentItems"
            width: parent.width
            height: Math.min(contentHeight, 250 - 30)
            clip: true
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            model: panel.state.sentItems
            delegate: Item {
                id: sentRow
                required property int index
                required property string text
                required property string statusLabel
                required property color statusColor
                required property bool cancelled
                objectName: panel.prefix + "sentRow_" + index
                width: sentList.width
                height: 34
                AppText {
                    anchors.left: parent.left
                    anchors.right: pill.left
                    anchors.rightMargin: TilloraTheme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    text: sentRow.text
                    elide: Text.ElideRight
                    textStyle: TilloraTheme.BodyMedium
                    muted: sentRow.cancelled
                    font.strikeout: sentRow.cancelled
                }
                Rectangle {
                    id: pill
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: pillText.implicitWidth + 2 * TilloraTheme.spacingS
                    height: 24
                    radius: height / 2
                    color: Qt.rgba(sentRow.statusColor.r, sentRow.statusColor.g, sentRow.statusColor.b, 0.12)
                    AppText {
                        id: pillText
                        objectName: panel.prefix + "sentStatus_" + sentRow.index
                        anchors.centerIn: parent
                        text: sentRow.statusLabel
                        textStyle: TilloraTheme.LabelSmall
                        font.weight: Font.Bold
                        color: sentRow.statusColor
                    }
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
    }

    ListView {
        id: lines
        objectName: panel.prefix + "cartLines"
        anchors.top: sent.bottom
        anchors.topMargin: TilloraTheme.spacingXs
        anchors.bottom: footer.top
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: panel.state.cart
        delegate: SelfOrderCartRow {
            id: line
            width: lines.width
            prefix: panel.prefix
            onQuantityPicked: qty => panel.state.changeQty(line.index, qty)
            onNoteTapped: panel.state.editNote(line.index)
            onChildNoteTapped: child => panel.state.editComboChildNote(line.index, child)
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: TilloraTheme.cardBorder
            }
        }
    }

    Column {
        objectName: panel.prefix + "cartEmpty"
        anchors.centerIn: lines
        visible: panel.state.cartEmpty
        spacing: TilloraTheme.spacingM
        Image {
            id: logo
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !panel.sheet && status !== Image.Error
            source: panel.sheet ? "" : TilloraTheme.logo
            width: 96
            height: 96
            fillMode: Image.PreserveAspectFit
            opacity: 0.25
        }
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !panel.sheet && logo.status === Image.Error
            name: "cart"
            size: 56
            color: TilloraTheme.textFaint
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: panel.texts.cartEmpty
            muted: true
        }
    }

    Column {
        id: footer
        anchors.bottom: parent.bottom
        width: parent.width
        spacing: TilloraTheme.spacingS
        Item {
            width: parent.width
            height: total.implicitHeight
            AppText {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: panel.texts.totalLabel
                textStyle: TilloraTheme.TitleMedium
            }
            AppText {
                id: total
                objectName: panel.prefix + "cartTotal"
                anchors.right: parent.right
                text: panel.state.totalText
                textStyle: TilloraTheme.HeadlineSmall
                font.weight: Font.Bold
                color: TilloraTheme.stateTeal
            }
        }
        AppButton {
            objectName: panel.prefix + "sendButton"
            width: parent.width
            text: panel.texts.sendToKitchenBtn
            busy: panel.state.sending
            enabled: panel.state.canSend
            onClicked: panel.state.sendOrder()
        }
        AppButton {
            objectName: panel.prefix + "payButton"
            width: parent.width
            kind: AppButton.Outlined
            success: panel.state.hasOrder
            iconName: "card"
            text: panel.texts.checkoutBtn
            enabled: panel.state.canPay
            onClicked: panel.state.checkout()
        }
    }
}
