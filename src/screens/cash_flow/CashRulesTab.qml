pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.CashFlow

// The classification rules: the hint with "Phân loại lại" and "Thêm", then one card per rule.
CashTabFrame {
    id: tab
    objectName: "cashRulesTab"
    required property CashRulesTabState state
    tabState: state
    pullable: false

    RowLayout {
        width: tab.contentWidth
        spacing: 10
        AppText {
            Layout.fillWidth: true
            text: L10n.t("Tự phân loại giao dịch theo từ khoá trong nội dung (VD: Ahamove → Vận chuyển).")
            muted: true
            wrapMode: Text.Wrap
        }
        AppButton {
            objectName: "reclassifyButton"
            kind: AppButton.Outlined
            iconName: "wand"
            text: L10n.t("Phân loại lại")
            busy: tab.state.reclassifying
            enabled: !tab.state.reclassifying
            onClicked: tab.state.reclassify()
        }
        AppButton {
            objectName: "addRuleButton"
            iconName: "add"
            text: L10n.t("Thêm")
            onClicked: tab.state.addRule()
        }
    }

    Rectangle {
        width: tab.contentWidth
        height: 1
        color: TilloraTheme.cardBorder
    }

    AppText {
        objectName: "rulesEmpty"
        visible: tab.state.rules.count === 0
        width: tab.contentWidth
        topPadding: 40
        horizontalAlignment: Text.AlignHCenter
        text: L10n.t("Chưa có quy tắc")
        color: TilloraTheme.textFaint
    }

    Repeater {
        model: tab.state.rules
        FrameCard {
            id: card
            required property int index
            required property string title
            required property string meta
            objectName: "rule_" + index
            width: tab.contentWidth
            implicitHeight: ruleRow.implicitHeight + 2 * TilloraTheme.spacingM
            TapHandler {
                onTapped: tab.state.editRule(card.index)
            }
            RowLayout {
                id: ruleRow
                x: TilloraTheme.spacingL
                y: TilloraTheme.spacingM
                width: card.width - 2 * TilloraTheme.spacingL
                spacing: 10
                Column {
                    Layout.fillWidth: true
                    spacing: 4
                    AppText {
                        width: parent.width
                        text: card.title
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                    AppText {
                        objectName: "ruleMeta"
                        width: parent.width
                        text: card.meta
                        color: TilloraTheme.textFaint
                        textStyle: TilloraTheme.BodySmall
                        elide: Text.ElideRight
                    }
                }
                AppIconButton {
                    objectName: "deleteRule_" + card.index
                    iconName: "trash"
                    iconColor: TilloraTheme.stateRed
                    enabled: !tab.state.deleting
                    onClicked: tab.state.deleteRule(card.index)
                }
            }
        }
    }
}
