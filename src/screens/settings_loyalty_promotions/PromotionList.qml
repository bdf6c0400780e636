pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings
import Tillora.Screens.SettingsLoyaltyPromotions

// "Danh sách chương trình": one card per program in the server's order.
Panel {
    id: list
    required property PromotionSettingsPanelState state
    title: L10n.t("Danh sách chương trình")
    trailing: AppText {
        text: list.state.countText
        color: TilloraTheme.textMuted
    }

    Column {
        width: parent.width
        spacing: 10
        AppText {
            visible: list.state.vouchers.count === 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            color: TilloraTheme.textMuted
            text: L10n.t("Chưa có chương trình khuyến mại")
        }
        Repeater {
            model: list.state.vouchers
            delegate: Rectangle {
                id: card
                required property string voucherId
                required property string title
                required property string valueLine
                required property string scopeLine
                required property string scheduleLabel
                required property string serverScopeLabel
                required property bool active
                required property bool editing
                required property bool orderIcon
                objectName: "promotionCard_" + voucherId
                width: parent.width
                height: Math.max(texts.implicitHeight, controls.implicitHeight) + 24
                radius: 10
                color: card.active ? TilloraTheme.fieldFill : TilloraTheme.pageBackground
                border.width: 1
                border.color: card.editing ? TilloraTheme.primary : TilloraTheme.cardBorder
                AppIcon {
                    id: icon
                    x: 12
                    y: 12
                    name: card.orderIcon ? "receipt" : "tag"
                    color: card.active ? TilloraTheme.primary : TilloraTheme.textFaint
                }
                Column {
                    id: texts
                    x: icon.x + icon.width + 10
                    y: 12
                    width: controls.x - x - 8
                    spacing: 2
                    AppText {
                        width: parent.width
                        text: card.title
                        font.weight: Font.Bold
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    AppText { width: parent.width; text: card.valueLine; wrapMode: Text.Wrap }
                    AppText {
                        width: parent.width
                        text: card.scopeLine
                        textStyle: TilloraTheme.BodySmall
                        color: TilloraTheme.textMuted
                        elide: Text.ElideRight
                    }
                    AppText {
                        visible: card.scheduleLabel !== ""
                        width: parent.width
                        text: card.scheduleLabel
                        textStyle: TilloraTheme.BodySmall
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    AppText {
                        visible: card.serverScopeLabel !== ""
                        width: parent.width
                        text: card.serverScopeLabel
                        textStyle: TilloraTheme.BodySmall
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                Column {
                    id: controls
                    x: card.width - width - 12
                    y: 12
                    spacing: 4
                    StaffSwitch {
                        objectName: "promotionSwitch_" + card.voucherId
                        checked: card.active
                        enabled: !list.state.busy
                        // The state acts on what the card showed; the switch follows the reload.
                        onToggled: { checked = Qt.binding(() => card.active); list.state.toggle(card.voucherId) }
                    }
                    Row {
                        spacing: 2
                        AppIconButton {
                            objectName: "promotionEdit_" + card.voucherId
                            iconName: "edit"
                            toolTip: L10n.t("Sửa")
                            onClicked: list.state.loadIntoForm(card.voucherId)
                        }
                        AppIconButton {
                            objectName: "promotionDelete_" + card.voucherId
                            iconName: "close"
                            iconColor: TilloraTheme.error
                            toolTip: L10n.t("Xóa")
                            enabled: !list.state.busy
                            onClicked: list.state.remove(card.voucherId)
                        }
                    }
                }
            }
        }
    }
}
