pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings
import Tillora.Screens.Accounting

// The panel: the settings frame, the spinner or the failure until an operations configuration is
// held, then the sub-tab bar above the chosen sub-tab, in one scrolling column.
SettingsPanelScaffold {
    id: panel
    objectName: "operationsPanel"
    required property OperationsPanelState state

    title: L10n.t("Kế toán")
    titleAtStart: true
    refreshAction: () => panel.state.refresh()

    SettingsStateView {
        anchors.fill: parent
        loading: panel.state.bodyView === "loading"
        error: panel.state.bodyView === "error" ? panel.state.errorText : null
        onRetry: panel.state.reload()

        Flickable {
            id: scroll
            objectName: "operationsScroll"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: saveBar.visible ? saveBar.top : parent.bottom
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: column.height + 2 * TilloraTheme.spacingL

            Column {
                id: column
                x: TilloraTheme.spacingL
                y: TilloraTheme.spacingL
                width: Math.min(scroll.width - 2 * TilloraTheme.spacingL, 1000)
                spacing: TilloraTheme.spacingL

                Rectangle {
                    objectName: "operationsSubtabs"
                    width: parent.width
                    height: tabsRow.height + 8
                    radius: TilloraTheme.buttonRadius
                    color: TilloraTheme.trackFill
                    Row {
                        id: tabsRow
                        x: 4
                        y: 4
                        width: parent.width - 8
                        Repeater {
                            model: panel.state.subtabs
                            delegate: Rectangle {
                                id: tab
                                required property var modelData
                                objectName: "subtab_" + modelData.key
                                width: tabsRow.width / 3
                                height: Math.max(TilloraTheme.buttonMinHeight, tabLabel.implicitHeight + 12)
                                radius: TilloraTheme.buttonRadius
                                color: tab.modelData.selected ? TilloraTheme.surface : "transparent"
                                border.width: tab.modelData.selected ? 1 : 0
                                border.color: TilloraTheme.cardBorder
                                AppText {
                                    id: tabLabel
                                    anchors.centerIn: parent
                                    width: parent.width - 8
                                    horizontalAlignment: Text.AlignHCenter
                                    wrapMode: Text.Wrap
                                    text: tab.modelData.label
                                    textStyle: TilloraTheme.TitleSmall
                                    color: tab.modelData.selected ? TilloraTheme.primary : TilloraTheme.textMuted
                                    font.weight: tab.modelData.selected ? Font.Bold : Font.Normal
                                }
                                TapHandler { onTapped: panel.state.chooseSubtab(tab.modelData.key) }
                            }
                        }
                    }
                }

                TaxProfileView {
                    width: parent.width
                    visible: panel.state.subtab === "tax_profile"
                    state: panel.state
                }
                PaymentsView {
                    width: parent.width
                    visible: panel.state.subtab !== "tax_profile" && panel.state.subtab !== "einvoice_cfg"
                    state: panel.state
                }
                EInvoiceView {
                    width: parent.width
                    visible: panel.state.subtab === "einvoice_cfg"
                    state: panel.state
                }
            }
        }
        ScrollHint { flickable: scroll; fadeColor: TilloraTheme.pageBackground }

        // The payments' one save button stays in sight below the scrolling column.
        Rectangle {
            id: saveBar
            objectName: "paymentsSaveBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: panel.state.subtab !== "tax_profile" && panel.state.subtab !== "einvoice_cfg"
            height: saveButton.implicitHeight + 2 * TilloraTheme.spacingM
            color: TilloraTheme.surface
            Rectangle {
                width: parent.width
                height: 1
                color: TilloraTheme.cardBorder
            }
            AppButton {
                id: saveButton
                objectName: "savePayments"
                x: column.x + column.width - width
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("Lưu thay đổi")
                iconName: "check"
                busy: panel.state.saving
                enabled: !panel.state.saving
                onClicked: panel.state.savePayments()
            }
        }
    }
}
