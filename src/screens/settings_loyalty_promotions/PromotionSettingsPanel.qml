pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings
import Tillora.Screens.SettingsLoyaltyPromotions

// "Khuyến mại / Voucher": the form and the list side by side from 1040 wide, one above the other
// below that.
SettingsPanelScaffold {
    id: page
    objectName: "promotionSettingsPanel"
    required property PromotionSettingsPanelState state
    readonly property bool twoColumns: width >= 1040

    title: L10n.t("Khuyến mại / Voucher")
    refreshAction: () => page.state.reload()
    addLabel: L10n.t("Tạo CTKM")
    addAction: () => page.state.reset()

    SettingsStateView {
        anchors.fill: parent
        loading: page.state.loading
        error: page.state.failed ? page.state.errorText : null
        onRetry: page.state.reload()

        Flickable {
            id: formScroll
            objectName: "promotionFormScroll"
            x: 0
            width: page.twoColumns ? Math.min(690, parent.width * 0.55) : parent.width
            height: parent.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: column.height + 32
            Column {
                id: column
                x: 16
                y: 16
                width: formScroll.width - 32
                spacing: 14
                PromotionForm {
                    width: parent.width
                    state: page.state
                }
                // The list's place below the form while there is one column.
                Item {
                    id: listBelow
                    width: parent.width
                    height: page.twoColumns ? 0 : list.height
                }
            }
        }
        Rectangle {
            visible: page.twoColumns
            x: formScroll.width
            width: 1
            height: parent.height
            color: TilloraTheme.cardBorder
        }
        Flickable {
            id: listScroll
            objectName: "promotionListScroll"
            visible: page.twoColumns
            x: formScroll.width + 1
            width: parent.width - x
            height: parent.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: list.height + 32
            Item {
                id: listBeside
                x: 16
                y: 16
                width: listScroll.width - 32
            }
        }
        // One list, moved between its two places, so that its cards exist once.
        PromotionList {
            id: list
            parent: page.twoColumns ? listBeside : listBelow
            width: parent ? parent.width : 0
            state: page.state
        }
    }
}
