pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Screens.Settings
import Tillora.Screens.SettingsBranches

// "Chi nhánh": one row per branch; the spinner and the error show only while no branch is held.
SettingsPanelScaffold {
    id: panel
    objectName: "branchesPanel"
    required property BranchesPanelState state

    title: L10n.t("Chi nhánh")
    refreshAction: () => panel.state.reload()
    addLabel: L10n.t("Thêm chi nhánh")
    addAction: () => panel.state.addBranch()

    SettingsStateView {
        anchors.fill: parent
        loading: panel.state.loading && !panel.state.hasBranches
        error: panel.state.failed && !panel.state.hasBranches ? panel.state.errorText : null
        onRetry: panel.state.reload()

        ListView {
            id: list
            objectName: "branchList"
            anchors.fill: parent
            anchors.margins: 16
            clip: true
            spacing: 8
            boundsBehavior: Flickable.StopAtBounds
            model: panel.state.branches
            delegate: BranchRow {
                width: list.width
                onEditRequested: panel.state.editBranch(index)
            }
        }
    }
}
