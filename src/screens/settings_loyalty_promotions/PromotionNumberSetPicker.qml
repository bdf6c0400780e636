pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SettingsLoyaltyPromotions

// Months, days of the month or weekdays chosen as chips; none chosen means every one.
PromotionPickButton {
    id: picker
    required property PromotionSettingsPanelState state
    required property string kind
    required property int count
    objectName: "promotionSetPicker_" + kind
    iconName: "settings"
    text: { picker.state.form; return picker.state.numberSetSummary(picker.kind) }
    onPressed: { dialog.working = (picker.state.form[picker.kind] || []).slice(); dialog.open() }

    T.Popup {
        id: dialog
        objectName: "promotionSetDialog_" + picker.kind
        property var working: []
        parent: T.Overlay.overlay
        modal: true
        width: Math.min(420, (parent ? parent.width : 420) - 32)
        x: ((parent ? parent.width : width) - width) / 2
        y: ((parent ? parent.height : height) - height) / 2
        padding: 16
        background: Rectangle { color: TilloraTheme.surface; radius: TilloraTheme.dialogRadius }
        T.Overlay.modal: Rectangle { color: TilloraTheme.scrim }
        Column {
            width: dialog.availableWidth
            spacing: 12
            AppText { text: picker.label; font.weight: Font.Bold; textStyle: TilloraTheme.TitleSmall }
            Flow {
                width: parent.width
                spacing: 7
                Repeater {
                    model: picker.count
                    delegate: Rectangle {
                        id: chip
                        required property int index
                        readonly property int n: index + 1
                        readonly property bool on: dialog.working.indexOf(n) >= 0
                        objectName: "promotionSetChip_" + picker.kind + "_" + n
                        width: Math.max(44, chipText.implicitWidth + 20)
                        height: TilloraTheme.chipHeight
                        radius: height / 2
                        color: chip.on ? TilloraTheme.primaryContainer : TilloraTheme.surface
                        border.color: chip.on ? TilloraTheme.primary : TilloraTheme.cardBorder
                        AppText { id: chipText; anchors.centerIn: parent; text: picker.state.numberLabel(picker.kind, chip.n) }
                        TapHandler {
                            onTapped: {
                                const next = dialog.working.slice()
                                const i = next.indexOf(chip.n)
                                if (i >= 0) next.splice(i, 1); else next.push(chip.n)
                                dialog.working = next
                            }
                        }
                    }
                }
            }
            Row {
                anchors.right: parent.right
                spacing: TilloraTheme.spacingS
                AppButton { objectName: "promotionSetAll_" + picker.kind; kind: AppButton.Plain; text: L10n.t("Tất cả"); onClicked: dialog.working = [] }
                AppButton { objectName: "promotionSetCancel_" + picker.kind; kind: AppButton.Outlined; text: L10n.t("Hủy"); onClicked: dialog.close() }
                AppButton {
                    objectName: "promotionSetApply_" + picker.kind
                    text: L10n.t("Áp dụng")
                    onClicked: { picker.state.setNumberSet(picker.kind, dialog.working); dialog.close() }
                }
            }
        }
    }
}
