pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.CashFlow

// The transactions waiting for reconciliation, each with "Bỏ qua"; a green check when none wait.
CashTabFrame {
    id: tab
    objectName: "cashExceptionsTab"
    required property CashExceptionsTabState state
    tabState: state

    CashTone { id: tones }

    Column {
        objectName: "exceptionsEmpty"
        visible: tab.state.rows.count === 0
        width: tab.contentWidth
        topPadding: 60
        spacing: 12
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "check"
            size: 56
            color: TilloraTheme.liveGreen
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("Không có giao dịch nào cần đối soát — 100% khớp")
            muted: true
            wrapMode: Text.Wrap
        }
    }

    Repeater {
        model: tab.state.rows
        FrameCard {
            id: card
            required property int index
            required property string chip
            required property string tone
            required property string amount
            required property string contentText
            required property bool contentMissing
            required property string meta
            readonly property color toneColor: tones.color(tone)
            objectName: "exception_" + index
            width: tab.contentWidth
            implicitHeight: cardRow.implicitHeight + 2 * TilloraTheme.spacingL
            RowLayout {
                id: cardRow
                x: TilloraTheme.spacingL
                y: TilloraTheme.spacingL
                width: card.width - 2 * TilloraTheme.spacingL
                spacing: 12
                Column {
                    Layout.fillWidth: true
                    spacing: 6
                    RowLayout {
                        width: parent.width
                        Rectangle {
                            objectName: "statusChip"
                            implicitWidth: chipText.implicitWidth + 16
                            implicitHeight: chipText.implicitHeight + 6
                            radius: height / 2
                            color: Qt.rgba(card.toneColor.r, card.toneColor.g, card.toneColor.b, 0.14)
                            AppText {
                                id: chipText
                                anchors.centerIn: parent
                                text: card.chip
                                color: card.toneColor
                                textStyle: TilloraTheme.LabelLarge
                                font.weight: Font.Bold
                            }
                        }
                        Item { Layout.fillWidth: true }
                        AppText {
                            objectName: "exceptionAmount"
                            text: card.amount
                            font.weight: Font.Bold
                        }
                    }
                    AppText {
                        width: parent.width
                        text: card.contentText
                        muted: card.contentMissing
                        wrapMode: Text.Wrap
                    }
                    AppText {
                        width: parent.width
                        text: card.meta
                        color: TilloraTheme.textFaint
                        textStyle: TilloraTheme.BodySmall
                        elide: Text.ElideRight
                    }
                }
                AppButton {
                    objectName: "ignoreButton"
                    kind: AppButton.Outlined
                    iconName: "eye-off"
                    text: L10n.t("Bỏ qua")
                    enabled: !tab.state.ignoring
                    onClicked: tab.state.ignore(card.index)
                }
            }
        }
    }
}
