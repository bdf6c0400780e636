/*
 * Reads the branch list into a row model and runs the create-or-edit sheet over it. Rows are
 * replaced only after a successful read, and a sheet that reports a save leads to a reload, so the
 * list is not patched locally. Both coroutines take a ticket from their own slot and test it after
 * the await, before they touch the panel again.
 */
#include "branches_panel_state.h"

#include "api_client.h"
#include "branch_form_dialog_state.h"
#include "screens/settings/staff_rules.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "settings_branches_rules.h"
#include "ui/app_shell.h"

BranchesPanelState::BranchesPanelState(ApiService &api, AppShell &shell, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell), m_branches(new SettingsBranchListModel(this))
{
    setLoading(true);
}

void BranchesPanelState::addBranch()
{
    if (!m_formOpen && isOpen())
        launch(openForm(std::nullopt));
}

void BranchesPanelState::editBranch(int row)
{
    const std::optional<Json> branch = m_branches->branch(row);
    if (branch && !m_formOpen && isOpen())
        launch(openForm(*branch));
}

QCoro::Task<> BranchesPanelState::load()
{
    const auto ticket = begin(m_loadSlot);
    setLoading(true);
    clearError();
    Json list;
    QString failure;
    bool failed = false;
    try {
        auto read = m_api.settings().getSettingsBranches();
        list = co_await read;
    } catch (const ApiException &e) {
        failed = true;
        failure = e.message;
    }
    if (!ticket)
        co_return;
    if (failed) {
        // The branches shown stay as they were.
        setError(StaffRules::failureText(failure));
        setLoading(false);
        co_return;
    }
    // The property is derived from the row count, so its old value has to be taken before the rows
    // are swapped. Going from 0 to 5 branches emits once; going from 3 to 5 emits nothing.
    const bool had = hasBranches();
    m_branches->replaceAll(BranchRules::branchEntries(list));
    if (had != hasBranches())
        emit hasBranchesChanged();
    setLoading(false);
}

QCoro::Task<> BranchesPanelState::openForm(std::optional<Json> branch)
{
    const auto ticket = begin(m_formSlot);
    m_formOpen = true;
    auto asked = m_shell.dialogs().ask(BranchFormDialogState::request(m_api, std::move(branch)));
    const std::optional<bool> saved = co_await asked;
    if (!ticket)
        co_return;
    m_formOpen = false;
    // An empty answer and an answer of false both leave the list alone.
    if (saved && *saved)
        reload();
}
