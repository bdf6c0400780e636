pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.CashFlow

// The forecast: the shortfall warning, the daily averages, one card per horizon, the obligations
// and the footnote on how the forecast is made.
CashTabFrame {
    id: tab
    objectName: "cashForecastTab"
    required property CashForecastTabState state
    tabState: state

    CashTone { id: tones }

    Rectangle {
        objectName: "shortfallWarning"
        visible: tab.state.warning !== ""
        width: tab.contentWidth
        height: visible ? warningRow.implicitHeight + 2 * TilloraTheme.spacingM : 0
        radius: TilloraTheme.fieldRadius
        color: TilloraTheme.errorContainer
        border.width: 1
        border.color: TilloraTheme.stateRed
        RowLayout {
            id: warningRow
            x: TilloraTheme.spacingM
            y: TilloraTheme.spacingM
            width: parent.width - 2 * TilloraTheme.spacingM
            spacing: 10
            AppIcon {
                name: "alert"
                color: TilloraTheme.stateRed
            }
            AppText {
                objectName: "shortfallText"
                Layout.fillWidth: true
                text: tab.state.warning
                color: TilloraTheme.stateRed
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
        }
    }

    RowLayout {
        width: tab.contentWidth
        spacing: 14
        Repeater {
            model: [
                { key: "averageIn", label: L10n.t("TB tiền vào/ngày"), value: tab.state.averageIn, tone: "in" },
                { key: "averageOut", label: L10n.t("TB tiền ra/ngày"), value: tab.state.averageOut, tone: "out" }
            ]
            FrameCard {
                id: mini
                required property var modelData
                objectName: modelData.key
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: miniColumn.implicitHeight + 2 * TilloraTheme.spacingM
                Column {
                    id: miniColumn
                    x: TilloraTheme.spacingM
                    y: TilloraTheme.spacingM
                    width: mini.width - 2 * TilloraTheme.spacingM
                    spacing: 4
                    AppText {
                        width: parent.width
                        text: mini.modelData.label
                        muted: true
                        textStyle: TilloraTheme.LabelLarge
                        elide: Text.ElideRight
                    }
                    AppText {
                        width: parent.width
                        text: mini.modelData.value
                        color: tones.color(mini.modelData.tone)
                        textStyle: TilloraTheme.TitleLarge
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    Repeater {
        model: tab.state.horizons.length
        Rectangle {
            id: horizon
            required property int index
            readonly property var card: tab.state.horizons[index] ?? ({})
            objectName: "horizon_" + index
            width: tab.contentWidth
            height: horizonColumn.implicitHeight + 2 * TilloraTheme.spacingL
            radius: TilloraTheme.cardRadius
            color: TilloraTheme.cardColor
            border.width: horizon.card.short ? 1.5 * TilloraTheme.cardBorderWidth : TilloraTheme.cardBorderWidth
            border.color: horizon.card.short ? TilloraTheme.stateRed : TilloraTheme.cardBorder
            Column {
                id: horizonColumn
                x: TilloraTheme.spacingL
                y: TilloraTheme.spacingL
                width: horizon.width - 2 * TilloraTheme.spacingL
                spacing: 6
                RowLayout {
                    width: parent.width
                    spacing: 10
                    AppText {
                        Layout.fillWidth: true
                        text: horizon.card.title ?? ""
                        font.weight: Font.Bold
                        textStyle: TilloraTheme.TitleSmall
                        elide: Text.ElideRight
                    }
                    AppText {
                        objectName: "projected"
                        text: horizon.card.projected ?? ""
                        font.weight: Font.Bold
                        color: tones.color(horizon.card.short ? "out" : "in")
                    }
                }
                Repeater {
                    model: horizon.card.lines ?? []
                    RowLayout {
                        id: fline
                        required property var modelData
                        width: horizonColumn.width
                        spacing: 10
                        AppText {
                            Layout.fillWidth: true
                            leftPadding: fline.modelData.indent ? 18 : 0
                            text: fline.modelData.label
                            muted: true
                            elide: Text.ElideRight
                        }
                        AppText {
                            text: fline.modelData.value
                            color: tones.color(fline.modelData.tone)
                            font.weight: fline.modelData.indent ? Font.Normal : Font.DemiBold
                        }
                    }
                }
            }
        }
    }

    CashCard {
        id: obligationsCard
        objectName: "obligationsCard"
        width: tab.contentWidth
        title: L10n.t("Nghĩa vụ định kỳ (lương, thuê, điện…)")
        AppButton {
            objectName: "addObligationButton"
            kind: AppButton.Outlined
            iconName: "add"
            text: L10n.t("Thêm")
            onClicked: tab.state.addObligation()
        }
        AppText {
            objectName: "obligationsEmpty"
            visible: tab.state.obligations.count === 0
            width: parent.width
            text: L10n.t("Chưa khai nghĩa vụ định kỳ nào — thêm để dự báo chính xác hơn.")
            color: TilloraTheme.textFaint
            wrapMode: Text.Wrap
        }
        Repeater {
            model: tab.state.obligations
            Item {
                id: obligation
                required property int index
                required property string name
                required property string subtitle
                required property string amount
                objectName: "obligation_" + index
                width: parent?.width ?? 0
                height: obligationRow.implicitHeight + 8
                TapHandler {
                    onTapped: tab.state.editObligation(obligation.index)
                }
                RowLayout {
                    id: obligationRow
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: 10
                    Column {
                        Layout.fillWidth: true
                        AppText {
                            width: parent.width
                            text: obligation.name
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                        }
                        AppText {
                            width: parent.width
                            text: obligation.subtitle
                            muted: true
                            textStyle: TilloraTheme.BodySmall
                            elide: Text.ElideRight
                        }
                    }
                    AppText {
                        text: obligation.amount
                        font.weight: Font.Bold
                        color: TilloraTheme.stateRed
                    }
                    AppIconButton {
                        objectName: "deleteObligation_" + obligation.index
                        iconName: "trash"
                        iconColor: TilloraTheme.stateRed
                        enabled: !tab.state.deleting
                        onClicked: tab.state.deleteObligation(obligation.index)
                    }
                }
            }
        }
    }

    AppText {
        width: tab.contentWidth
        text: L10n.t("* Dự báo tính bảo toàn: tiền vào/ra trung bình 30 ngày gần nhất + nghĩa vụ định kỳ + toàn bộ nợ NCC coi như phải trả trong kỳ.")
        muted: true
        textStyle: TilloraTheme.BodySmall
        wrapMode: Text.Wrap
    }
}
