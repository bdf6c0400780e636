pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.ManagementDashboard
import Tillora.Screens.CashFlow

// The management module: the top bar with "Báo cáo", a white strip of two tabs ("Tổng quan", "Dòng
// tiền") over a one-pixel divider, and the chosen tab's page below.
Item {
    id: screen
    objectName: "managementScreen"
    required property ManagementScreenState state

    // The first load and the private connection once the first frame is up.
    Timer {
        interval: 0
        running: true
        onTriggered: screen.state.start()
    }

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    TilloraModuleTopBar {
        id: bar
        width: parent.width
        state: screen.state.topBar
        title: screen.state.title
        iconName: "bar-chart"
        actions: [
            TilloraTopBarButton {
                objectName: "reportsButton"
                text: L10n.t("Báo cáo")
                iconName: "document"
                onClicked: screen.state.openReports()
            }
        ]
    }

    Rectangle {
        id: tabStrip
        objectName: "managementTabs"
        anchors.top: bar.bottom
        width: parent.width
        height: 46
        color: TilloraTheme.surface

        Flickable {
            anchors.fill: parent
            anchors.leftMargin: TilloraTheme.spacingL
            contentWidth: tabRow.width
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: tabRow
                height: parent.height
                spacing: TilloraTheme.spacingS
                Repeater {
                    model: screen.state.tabLabels
                    Item {
                        id: tab
                        required property int index
                        required property string modelData
                        readonly property bool selected: index === screen.state.tabIndex
                        objectName: "managementTab_" + index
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
                            height: 3
                            radius: 1.5
                            color: TilloraTheme.primary
                            visible: tab.selected
                        }
                        TapHandler {
                            onTapped: screen.state.chooseTab(tab.index)
                        }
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

    StackLayout {
        anchors.top: tabStrip.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        currentIndex: screen.state.tabIndex

        DashboardTab {
            state: screen.state.dashboard
        }
        // The cash-flow panel, made once and kept while the screen is open.
        MoneyPanel {
            state: screen.state.money
        }
    }
}
