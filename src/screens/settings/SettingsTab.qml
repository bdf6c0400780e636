pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// The navigator: from 820 wide a side rail of the sections at the left, below it a strip of chips at
// the top; the current section's panel fills the rest. One panel lives at a time: when the state
// opens another, the loader lets go of the old one's item.
Item {
    id: tab
    objectName: "settingsTab"
    required property SettingsTabState state

    readonly property bool rail: tab.state.rail

    onWidthChanged: tab.state.setWidth(width)
    Component.onCompleted: tab.state.setWidth(width)

    Rectangle {
        id: railArea
        objectName: "settingsRail"
        visible: tab.rail
        width: SettingsRules.railWidth
        height: tab.height
        color: TilloraTheme.surface

        ListView {
            id: railList
            anchors.fill: parent
            topMargin: TilloraTheme.spacingS
            bottomMargin: TilloraTheme.spacingS
            spacing: 2
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: tab.state.sections
            delegate: SettingsRailEntry {
                required property var modelData
                objectName: "settingsRailEntry_" + modelData.key
                width: ListView.view.width
                section: modelData
                current: modelData.key === tab.state.currentKey
                onClicked: tab.state.select(modelData.key)
            }
        }
        ScrollHint { flickable: railList }
    }
    Rectangle {
        visible: tab.rail
        x: railArea.width
        width: 1
        height: tab.height
        color: TilloraTheme.cardBorder
    }

    Rectangle {
        id: chipStrip
        objectName: "settingsChipStrip"
        visible: !tab.rail
        width: tab.width
        height: SettingsRules.chipStripHeight
        color: TilloraTheme.surface

        ListView {
            anchors.fill: parent
            orientation: ListView.Horizontal
            leftMargin: TilloraTheme.spacingM
            rightMargin: TilloraTheme.spacingM
            spacing: TilloraTheme.spacingS
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: tab.state.sections
            delegate: Item {
                id: chipSlot
                required property var modelData
                width: chip.implicitWidth
                height: ListView.view.height
                SettingsChip {
                    id: chip
                    objectName: "settingsChip_" + chipSlot.modelData.key
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.t(chipSlot.modelData.label)
                    current: chipSlot.modelData.key === tab.state.currentKey
                    onClicked: tab.state.select(chipSlot.modelData.key)
                }
            }
        }
    }
    Rectangle {
        visible: !tab.rail
        y: chipStrip.height
        width: tab.width
        height: 1
        color: TilloraTheme.cardBorder
    }

    Loader {
        id: panelLoader
        objectName: "settingsPanelLoader"
        x: tab.rail ? railArea.width + 1 : 0
        y: tab.rail ? 0 : chipStrip.height + 1
        width: tab.width - x
        height: tab.height - y

        function show() {
            setSource(tab.state.panelView, { "state": tab.state.panel })
        }
        Component.onCompleted: show()
        Connections {
            target: tab.state
            function onPanelChanged() { panelLoader.show() }
        }
    }
}
