pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsTables

// The list view: the tables grouped by zone name, each group's name in capitals over its cards. The
// spinner and the error show only while no table is held; a failed reload keeps the cards.
SettingsStateView {
    id: view
    objectName: "tablesListView"
    required property TablesPanelState state

    loading: state.loading && !state.hasTables
    error: state.failed && !state.hasTables ? state.errorText : null
    onRetry: view.state.reload()

    Flickable {
        id: scroller
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: groups.height + 32

        Column {
            id: groups
            x: 16
            y: 16
            width: scroller.width - 32
            Repeater {
                model: view.state.groups
                delegate: Column {
                    id: group
                    required property int index
                    required property string title
                    required property var tables
                    width: groups.width
                    spacing: 8
                    bottomPadding: 18
                    AppText {
                        objectName: "tablesGroupTitle_" + group.index
                        text: group.title.toUpperCase()
                        textStyle: TilloraTheme.LabelSmall
                        font.weight: Font.Bold
                        font.letterSpacing: 0.3
                        color: TilloraTheme.textMuted
                    }
                    Flow {
                        width: parent.width
                        spacing: 10
                        Repeater {
                            model: group.tables
                            delegate: TableCard {
                                id: card
                                required property var modelData
                                table: card.modelData
                                onEditRequested: view.state.editTable(card.modelData.tableId)
                                onDeleteRequested: view.state.deleteTable(card.modelData.tableId)
                            }
                        }
                    }
                }
            }
        }
    }
}
