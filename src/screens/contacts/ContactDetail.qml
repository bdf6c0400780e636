pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Contacts

// The selected partner under its row: the five tab buttons with "Sửa" at the right (for those who may
// edit), and the chosen tab's pairs and figures.
Rectangle {
    id: panel
    required property ContactsScreenState state
    readonly property var detail: state.detail
    readonly property string tab: state.detailTab
    // Every row holds a panel; only the shown one carries the names tests look for.
    readonly property string tag: visible ? "" : "hidden_"

    implicitHeight: column.implicitHeight + 2 * TilloraTheme.spacingL
    color: TilloraTheme.surface
    border.width: 2
    border.color: TilloraTheme.stateTeal

    component Pair: Column {
        required property var modelData
        width: modelData.wide ? 520 : 250
        spacing: 2
        AppText { text: parent.modelData.label; textStyle: TilloraTheme.LabelSmall; muted: true }
        AppText {
            width: parent.width
            text: parent.modelData.value
            font.weight: Font.Bold
            wrapMode: Text.Wrap
            maximumLineCount: parent.modelData.wide ? 4 : 2
            elide: Text.ElideRight
        }
    }
    component Metric: Column {
        required property var modelData
        width: 170
        spacing: 2
        AppText { text: parent.modelData.label; textStyle: TilloraTheme.LabelSmall; muted: true }
        AppText { text: parent.modelData.value; textStyle: TilloraTheme.TitleLarge; font.weight: Font.Bold }
    }
    component Note: AppText {
        topPadding: TilloraTheme.spacingL
        bottomPadding: TilloraTheme.spacingL
        muted: true
        wrapMode: Text.Wrap
    }

    Column {
        id: column
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingL
        width: panel.width - 2 * TilloraTheme.spacingL
        spacing: TilloraTheme.spacingM

        Item {
            width: column.width
            height: tabs.height
            Flow {
                id: tabs
                width: parent.width - edit.width - TilloraTheme.spacingM
                spacing: TilloraTheme.spacingXs
                Repeater {
                    model: panel.state.detailTabs
                    delegate: AppText {
                        id: tabButton
                        required property var modelData
                        objectName: panel.tag + "detailTab_" + modelData.key
                        padding: TilloraTheme.spacingS
                        height: Math.max(implicitHeight, TilloraTheme.touchTarget)
                        verticalAlignment: Text.AlignVCenter
                        text: modelData.label
                        font.weight: panel.tab === modelData.key ? Font.Bold : Font.Medium
                        color: panel.tab === modelData.key ? TilloraTheme.stateTeal : TilloraTheme.text
                        TapHandler { onTapped: panel.state.chooseDetailTab(tabButton.modelData.key) }
                    }
                }
            }
            AppButton {
                id: edit
                objectName: panel.tag + "detailEditButton"
                anchors.right: parent.right
                visible: panel.state.canEdit
                kind: AppButton.Outlined
                iconName: "edit"
                text: L10n.t("Sửa")
                onClicked: panel.state.editPartner(panel.detail.id)
            }
        }
        Rectangle { width: column.width; height: 1; color: TilloraTheme.cardBorder }

        Row {
            objectName: panel.tag + "detailInfo"
            visible: panel.tab === "info"
            width: column.width
            spacing: TilloraTheme.spacingL
            ContactAvatar {
                name: panel.detail.name ?? ""
                initial: panel.detail.initial ?? "?"
                source: panel.detail.avatarUrl ?? ""
                radius: 20
            }
            Column {
                width: column.width - 40 - TilloraTheme.spacingL
                spacing: TilloraTheme.spacingM
                Row {
                    spacing: TilloraTheme.spacingS
                    AppText { text: panel.detail.name ?? ""; textStyle: TilloraTheme.TitleMedium; font.weight: Font.Bold; elide: Text.ElideRight }
                    AppText { text: panel.detail.code ?? ""; muted: true }
                }
                Flow {
                    width: parent.width
                    spacing: 32
                    Repeater { model: panel.detail.info ?? []; delegate: Pair {} }
                }
            }
        }
        Note {
            objectName: panel.tag + "detailAddressEmpty"
            visible: panel.tab === "address" && (panel.detail.addressEmpty ?? "") !== ""
            text: panel.detail.addressEmpty ?? ""
        }
        Flow {
            objectName: panel.tag + "detailAddress"
            visible: panel.tab === "address" && (panel.detail.addressEmpty ?? "") === ""
            width: column.width
            spacing: 32
            Repeater { model: panel.detail.address ?? []; delegate: Pair {} }
        }
        Note {
            objectName: panel.tag + "detailOrders"
            visible: panel.tab === "orders"
            text: panel.detail.ordersText ?? ""
        }
        Note {
            objectName: panel.tag + "detailDebtText"
            visible: panel.tab === "debt" && (panel.detail.debtText ?? "") !== ""
            text: panel.detail.debtText ?? ""
        }
        Flow {
            visible: panel.tab === "debt"
            width: column.width
            spacing: 24
            Repeater { model: panel.detail.debt ?? []; delegate: Metric {} }
        }
        Flow {
            objectName: panel.tag + "detailPoints"
            visible: panel.tab === "points"
            width: column.width
            spacing: 24
            Repeater { model: panel.detail.points ?? []; delegate: Metric {} }
            Pair { modelData: panel.detail.insight ?? ({ label: "", value: "", wide: true }) }
        }
    }
}
