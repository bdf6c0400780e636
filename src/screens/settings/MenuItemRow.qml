pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// One menu item in the menu panel's list: picture, name with its chips, category · price · station,
// "Sửa" / "Ẩn"-"Hiện" / "Xóa", then code and update time with the dine-in, takeaway and on-sale
// switches. Everything but "Sửa" is off while an action of the item is in flight.
Rectangle {
    id: row
    required property MenuTabState state
    required property string itemId
    required property string name
    required property string imageUrl
    required property bool hiddenItem
    required property bool offSchedule
    required property string detail
    required property string code
    required property string updatedAt
    required property bool available
    required property bool dineIn
    required property bool takeaway
    required property bool busy

    objectName: "menuRow_" + itemId
    implicitHeight: column.implicitHeight + 2 * TilloraTheme.spacingM
    radius: 10
    color: TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder

    Column {
        id: column
        x: TilloraTheme.spacingM
        y: TilloraTheme.spacingM
        width: row.width - 2 * TilloraTheme.spacingM
        spacing: TilloraTheme.spacingS

        Item {
            width: parent.width
            height: Math.max(thumb.height, head.implicitHeight, buttons.implicitHeight)

            MenuThumb {
                id: thumb
                source: row.imageUrl
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                id: head
                x: thumb.width + TilloraTheme.spacingM
                width: buttons.x - x - TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Row {
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    AppText {
                        id: nameText
                        objectName: "menuRowName"
                        width: Math.min(implicitWidth, parent.width - chips.width - (chips.width > 0 ? parent.spacing : 0))
                        text: row.name
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Row {
                        id: chips
                        anchors.verticalCenter: nameText.verticalCenter
                        spacing: TilloraTheme.spacingXs
                        MenuChip {
                            objectName: "menuRowHiddenChip"
                            visible: row.hiddenItem
                            text: L10n.t("Ẩn")
                            tint: TilloraTheme.textMuted
                        }
                        MenuChip {
                            objectName: "menuRowScheduleChip"
                            visible: row.offSchedule
                            text: L10n.t("Ngoài lịch")
                            tint: TilloraTheme.stateAmber
                        }
                    }
                }
                AppText {
                    objectName: "menuRowDetail"
                    width: parent.width
                    text: row.detail
                    muted: true
                    textStyle: TilloraTheme.BodySmall
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                AppButton {
                    objectName: "menuRowEdit"
                    kind: AppButton.Plain
                    text: L10n.t("Sửa")
                    enabled: row.state.formAvailable
                    onClicked: row.state.openForm(row.itemId)
                }
                AppButton {
                    objectName: "menuRowHide"
                    kind: AppButton.Plain
                    // "Ẩn" is also the chip of a hidden item ("Hidden"): the button is looked up by its
                    // own key, which reads "Ẩn" in Vietnamese and as the action elsewhere.
                    readonly property string hideAction: L10n.t("Ẩn món")
                    text: row.hiddenItem ? L10n.t("Hiện") : (hideAction === "Ẩn món" ? "Ẩn" : hideAction)
                    enabled: !row.busy
                    onClicked: row.state.toggleHidden(row.itemId)
                }
                AppButton {
                    objectName: "menuRowDelete"
                    kind: AppButton.Plain
                    danger: true
                    text: L10n.t("Xóa")
                    enabled: !row.busy
                    onClicked: row.state.deleteItem(row.itemId)
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
        Item {
            width: parent.width
            height: Math.max(codeLine.implicitHeight, switches.implicitHeight)
            AppText {
                id: codeLine
                objectName: "menuRowCodeLine"
                width: parent.width - switches.width - TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("Mã") + ": " + row.code + "   ·   " + L10n.t("Cập nhật") + ": " + row.updatedAt
                muted: true
                textStyle: TilloraTheme.BodySmall
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Row {
                id: switches
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: TilloraTheme.spacingS
                MenuMiniSwitch {
                    objectName: "menuRowDineIn"
                    label: L10n.t("Tại chỗ")
                    value: row.dineIn
                    enabled: !row.busy
                    onToggled: row.state.toggleDineIn(row.itemId)
                }
                MenuMiniSwitch {
                    objectName: "menuRowTakeaway"
                    label: L10n.t("Mang đi")
                    value: row.takeaway
                    enabled: !row.busy
                    onToggled: row.state.toggleTakeaway(row.itemId)
                }
                MenuMiniSwitch {
                    objectName: "menuRowAvailable"
                    value: row.available
                    enabled: !row.busy
                    toolTip: row.available ? L10n.t("Đang bán") : L10n.t("Tạm hết")
                    onToggled: row.state.toggleAvailability(row.itemId)
                }
            }
        }
    }
}
