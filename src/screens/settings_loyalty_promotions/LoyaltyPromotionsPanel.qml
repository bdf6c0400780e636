pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsLoyaltyPromotions

// The "loyalty" section: a strip of tabs above the page of the chosen one, the loyalty programme
// first, then the promotion programs.
Item {
    id: frame
    objectName: "loyaltyPromotionsPanel"
    required property PromotionSettingsPanelState state

    readonly property var tabs: [{ key: "loyalty", label: L10n.t("Tích điểm") },
                                 { key: "promotions", label: L10n.t("CTKM / Voucher") }]
    property int currentTab: 0

    Rectangle {
        id: strip
        width: parent.width
        height: 44
        color: TilloraTheme.surface
        Flickable {
            anchors.fill: parent
            contentWidth: tabRow.width
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: tabRow
                height: parent.height
                leftPadding: TilloraTheme.spacingM
                Repeater {
                    model: frame.tabs
                    delegate: Item {
                        id: tab
                        required property var modelData
                        required property int index
                        objectName: "loyaltyTab_" + modelData.key
                        width: tabText.implicitWidth + 2 * TilloraTheme.spacingL
                        height: tabRow.height
                        AppText {
                            id: tabText
                            anchors.centerIn: parent
                            text: tab.modelData.label
                            font.weight: frame.currentTab === tab.index ? Font.Bold : Font.Normal
                            color: frame.currentTab === tab.index ? TilloraTheme.primary : TilloraTheme.textMuted
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 2
                            visible: frame.currentTab === tab.index
                            color: TilloraTheme.primary
                        }
                        TapHandler { onTapped: frame.currentTab = tab.index }
                    }
                }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
    }

    LoyaltySettingsPanel {
        anchors.top: strip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: frame.tabs[frame.currentTab].key === "loyalty"
        state: frame.state.loyalty
    }

    PromotionSettingsPanel {
        anchors.top: strip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: frame.tabs[frame.currentTab].key === "promotions"
        state: frame.state
    }
}
