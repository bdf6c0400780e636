pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.CashFlow

// The cash-flow panel: a scrollable strip of four tabs over their pages. Every page stays made, so
// each tab keeps its data, period and scroll while another is shown.
Item {
    id: panel
    objectName: "moneyPanel"
    required property MoneyPanelState state

    // The chosen tab's first load once the panel is in view.
    onVisibleChanged: if (visible) state.shown()
    Component.onCompleted: if (visible) state.shown()

    Rectangle {
        id: strip
        objectName: "moneyTabs"
        width: parent.width
        height: TilloraTheme.touchTarget
        color: TilloraTheme.pageBackground

        Flickable {
            id: tabFlick
            anchors.fill: parent
            anchors.leftMargin: TilloraTheme.spacingL
            contentWidth: tabRow.width
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: tabRow
                height: parent.height
                spacing: TilloraTheme.spacingXs
                Repeater {
                    model: panel.state.tabLabels
                    Item {
                        id: tab
                        required property int index
                        required property string modelData
                        readonly property bool selected: index === panel.state.tabIndex
                        objectName: "moneyTab_" + index
                        width: tabText.implicitWidth + 2 * TilloraTheme.spacingL
                        height: tabRow.height
                        AppText {
                            id: tabText
                            anchors.centerIn: parent
                            text: tab.modelData
                            font.weight: tab.selected ? Font.Bold : Font.Medium
                            color: tab.selected ? TilloraTheme.primary : TilloraTheme.textMuted
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 2
                            color: TilloraTheme.primary
                            visible: tab.selected
                        }
                        TapHandler {
                            onTapped: panel.state.chooseTab(tab.index)
                        }
                    }
                }
            }
        }
        ScrollHint {
            flickable: tabFlick
            orientation: Qt.Horizontal
            fadeColor: TilloraTheme.pageBackground
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
    }

    StackLayout {
        anchors.top: strip.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        currentIndex: panel.state.tabIndex

        CashOverviewTab {
            state: panel.state.overview
        }
        CashForecastTab {
            state: panel.state.forecast
        }
        CashExceptionsTab {
            state: panel.state.exceptions
        }
        CashRulesTab {
            state: panel.state.rules
        }
    }
}
