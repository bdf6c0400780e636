pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Screens.Settings

// The staff section: the role defaults card, then one row per account. The spinner and the error show
// only while no account is held; a failed reload keeps the accounts on screen.
SettingsPanelScaffold {
    id: panel
    objectName: "usersPanel"
    required property UsersPanelState state

    title: L10n.t("Nhân sự & Phân quyền")
    refreshAction: () => panel.state.reload()
    addLabel: L10n.t("Thêm nhân viên")
    addAction: () => panel.state.addUser()

    SettingsStateView {
        anchors.fill: parent
        loading: panel.state.loading && !panel.state.hasUsers
        error: panel.state.failed && !panel.state.hasUsers ? panel.state.errorText : null
        onRetry: panel.state.reload()

        Flickable {
            id: scroller
            objectName: "staffList"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: content.height + 32

            Column {
                id: content
                x: 16
                y: 16
                width: scroller.width - 32
                spacing: 14
                RoleDefaultsCard {
                    width: parent.width
                    roles: panel.state.roleCards
                    onEditRole: (key) => panel.state.editRole(key)
                    onCreateRole: panel.state.createRole()
                    onDeleteRole: (key, label) => panel.state.deleteRole(key, label)
                }
                // A staff list is short: every row is made, and the page scrolls as one.
                ListView {
                    id: list
                    width: parent.width
                    height: contentHeight
                    interactive: false
                    model: panel.state.users
                    spacing: 8
                    delegate: StaffUserRow {
                        width: list.width
                        onEditRequested: panel.state.editUser(index)
                        onDeleteRequested: panel.state.deleteUser(index)
                    }
                }
            }
        }
    }
}
