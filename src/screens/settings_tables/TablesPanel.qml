pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsTables

// "Cấu hình bàn": the frame with "Thêm bàn" and, in the plan view, the plan's save control; under it
// the two view toggles and the floor plan editor or the table list.
SettingsPanelScaffold {
    id: panel
    objectName: "tablesPanel"
    required property TablesPanelState state

    readonly property bool planView: state.viewKey === "plan"

    title: L10n.t("Cấu hình bàn & Sơ đồ")
    refreshAction: () => panel.state.reload()
    addLabel: L10n.t("Thêm bàn")
    addAction: () => panel.state.addTable()
    actions: [
        AppButton {
            id: saveButton
            objectName: "tablesSavePlan"
            visible: panel.planView
            implicitWidth: visible ? implicitContentWidth + leftPadding + rightPadding : 0
            iconName: "check"
            text: panel.state.planDirty ? L10n.t("Lưu *") : L10n.t("Lưu")
            busy: panel.state.savingPlan
            enabled: panel.state.planDirty && !panel.state.savingPlan
            onClicked: panel.state.savePlan()
            // Amber while there are moves to save, grey otherwise.
            background: Rectangle {
                implicitHeight: TilloraTheme.buttonMinHeight
                radius: TilloraTheme.buttonRadius
                color: panel.state.planDirty ? TilloraTheme.stateAmber : TilloraTheme.stateSlate
            }
        }
    ]

    Item {
        anchors.fill: parent

        Row {
            id: toggles
            x: 16
            y: 12
            spacing: 8
            TablesViewToggle {
                objectName: "tablesShowPlan"
                text: L10n.t("Sơ đồ")
                iconName: "grid"
                current: panel.planView
                onClicked: panel.state.showView("plan")
            }
            TablesViewToggle {
                objectName: "tablesShowList"
                text: L10n.t("Danh sách")
                iconName: "document"
                current: !panel.planView
                onClicked: panel.state.showView("list")
            }
        }

        Loader {
            id: viewLoader
            objectName: "tablesViewLoader"
            anchors.top: toggles.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            function show() {
                if (panel.state.editor)
                    setSource(Qt.resolvedUrl("FloorPlanEditor.qml"), { "state": panel.state.editor })
                else
                    setSource(Qt.resolvedUrl("TablesListView.qml"), { "state": panel.state })
            }
            Component.onCompleted: show()
            Connections {
                target: panel.state
                function onViewKeyChanged() { viewLoader.show() }
            }
        }
    }
}
