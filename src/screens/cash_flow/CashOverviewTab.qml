pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.CashFlow

// The overview: the period choice, six tiles two by two, the money by account, the spending by
// category and the bank footnote.
CashTabFrame {
    id: tab
    objectName: "cashOverviewTab"
    required property CashOverviewTabState state
    tabState: state

    CashTone { id: tones }

    SegmentedTabs {
        objectName: "periodTabs"
        labels: tab.state.periodLabels
        selectedIndex: tab.state.period
        onIndexTapped: (index) => tab.state.choosePeriod(index)
    }

    GridLayout {
        objectName: "cashTiles"
        width: tab.contentWidth
        columns: 2
        columnSpacing: 14
        rowSpacing: 14
        Repeater {
            model: tab.state.tiles.length
            CashTile {
                required property int index
                readonly property var tileData: tab.state.tiles[index] ?? ({})
                objectName: "cashTile_" + tileData.key
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: tileData.label
                value: tileData.value
                tone: tileData.tone
                iconName: tileData.icon
            }
        }
    }

    CashCard {
        objectName: "accountsCard"
        width: tab.contentWidth
        title: tab.state.accountsTitle
        AppText {
            visible: tab.state.accounts.count === 0
            text: L10n.t("Chưa có dữ liệu")
            color: TilloraTheme.textFaint
        }
        Repeater {
            model: tab.state.accounts
            RowLayout {
                id: accountRow
                required property int index
                required property string label
                required property string amount
                required property bool incoming
                objectName: "account_" + index
                width: parent?.width ?? 0
                spacing: 10
                AppIcon {
                    name: accountRow.incoming ? "arrow-in" : "arrow-out"
                    size: 18
                    color: tones.color(accountRow.incoming ? "in" : "out")
                }
                AppText {
                    Layout.fillWidth: true
                    text: accountRow.label
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                AppText {
                    objectName: "accountAmount"
                    text: accountRow.amount
                    font.weight: Font.Bold
                    color: tones.color(accountRow.incoming ? "in" : "out")
                }
            }
        }
    }

    CashCard {
        objectName: "categoriesCard"
        width: tab.contentWidth
        title: tab.state.categoriesTitle
        AppText {
            visible: tab.state.categories.count === 0
            text: L10n.t("Chưa có chi nào")
            color: TilloraTheme.textFaint
        }
        Repeater {
            model: tab.state.categories
            StatBarRow {
                required property int index
                required label
                required value
                required maximum
                required valueText
                objectName: "category_" + index
                width: parent?.width ?? 0
                barColor: TilloraTheme.stateRed
            }
        }
    }

    AppText {
        objectName: "bankNote"
        visible: tab.state.bankNote
        width: tab.contentWidth
        text: L10n.t("* Số dư ngân hàng tuyệt đối cần khai số dư đầu kỳ (chưa có API số dư). Hiện chỉ tính biến động vào/ra.")
        muted: true
        textStyle: TilloraTheme.BodySmall
        wrapMode: Text.Wrap
    }
}
