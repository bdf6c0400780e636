#pragma once
// The branches section: the store's branches with their sales modules and open state, and the sheet
// that creates or edits one. Branch writes ask for no manager PIN; a saved sheet ends in a reload.
#include "settings_branch_list_model.h"
#include "screens/settings/settings_panel_state.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

class ApiService;
class AppShell;

class BranchesPanelState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings navigator")
    Q_PROPERTY(SettingsBranchListModel *branches READ branches CONSTANT)
    // The list holds branches (the spinner and the error then stay off: a failed reload keeps them).
    Q_PROPERTY(bool hasBranches READ hasBranches NOTIFY hasBranchesChanged)
public:
    BranchesPanelState(ApiService &api, AppShell &shell, QObject *parent = nullptr);

    SettingsBranchListModel *branches() const { return m_branches; }
    bool hasBranches() const { return m_branches->rowCount() > 0; }

    // The sheet, for a new branch or the branch of a row; nothing while a sheet is open.
    Q_INVOKABLE void addBranch();
    Q_INVOKABLE void editBranch(int row);

signals:
    void hasBranchesChanged();

protected:
    QCoro::Task<> load() override;

private:
    QCoro::Task<> openForm(std::optional<Json> branch);

    ApiService &m_api;
    AppShell &m_shell;
    SettingsBranchListModel *m_branches;
    bool m_formOpen = false;
    RequestSlot m_loadSlot;
    RequestSlot m_formSlot;
};
