/*
 * Keeps the branch page in step with the session: a change there, in the load status or in the
 * error text runs followSession(), which refreshes the tiles and picks the body. Loading, choosing
 * and asking for a server are coroutines with a slot each, and after a wait they check their
 * ticket before touching this state. A server address saved in the dialog leads back to reload().
 */
#include "branch_select_screen_state.h"

#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "server_config_dialog_state.h"
#include "services/client_log.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "ui/first_frame.h"

BranchSelectScreenState::BranchSelectScreenState(AuthProvider &session, AppShell &shell, QObject *parent)
    : QObject(parent), m_session(session), m_shell(shell), m_branches(this)
{
    connect(&session, &AuthProvider::changed, this, &BranchSelectScreenState::followSession);
    // The signal reports only later changes, so what the session already holds is taken here.
    followSession();
    reload();
}

BranchSelectScreenState::Body BranchSelectScreenState::body() const { return m_body; }

void BranchSelectScreenState::followSession()
{
    m_branches.replaceAll(m_session.branches());
    m_branches.setSelectedId(m_session.branchId());
    Body next = Empty;
    // The list is refreshed first because its count decides here. With no tiles, Loading outranks
    // an error text, so load()'s message appears only once the status is Failed. With 3 tiles a
    // reload keeps Tiles, and its failure turns the body to Error.
    if (m_status == LoadStatus::Loading && m_branches.count() == 0)
        next = Skeleton;
    else if (!m_errorText.isEmpty())
        next = Error;
    else if (m_branches.count() > 0)
        next = Tiles;
    if (next != m_body) {
        m_body = next;
        emit bodyChanged();
    }
}

void BranchSelectScreenState::reload() { launch(load()); }

QCoro::Task<> BranchSelectScreenState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    setErrorText({});
    setStatus(LoadStatus::Loading);
    try {
        // At start the session loads the branches itself; this load follows it, and leaves the
        // window to show the page with the session's list first.
        co_await m_session.loaded();
        if (!ticket)
            co_return;
        co_await FirstFrame::passed();
        if (!ticket)
            co_return;
        co_await m_session.loadBranches();
        if (!ticket)
            co_return;
        setStatus(LoadStatus::Ready);
    } catch (const ApiException &e) {
        // A superseded load drops its failure too, or it would overwrite the newer load's status.
        if (!ticket)
            co_return;
        setErrorText(t(e.message));
        setStatus(LoadStatus::Failed);
    } catch (...) {
        // A reply of the wrong shape: the screen says so, and launch() reports the fault.
        if (ticket) {
            setErrorText(t(QStringLiteral("Không đọc được dữ liệu từ máy chủ.")));
            setStatus(LoadStatus::Failed);
        }
        throw;
    }
}

void BranchSelectScreenState::choose(const QString &branchId)
{
    // The flag is already up when choose() returns, since the task runs at once to its first wait;
    // a quick second tap ends here.
    if (m_choosing)
        return;
    launch(chooseBranch(branchId));
}

// Takes the id by value: the caller's reference may be gone when the coroutine resumes.
QCoro::Task<> BranchSelectScreenState::chooseBranch(QString branchId)
{
    const auto ticket = m_chooseSlot.begin(this);
    setChoosing(true);
    try {
        co_await m_session.selectBranch(branchId);
    } catch (const ApiException &) {
        // The staff list failed to load: the sign-in screen loads it again.
    } catch (...) {
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("selecting a branch"));
    }
    if (!ticket)
        co_return;
    setChoosing(false);
    // Reached after a failed selection as well, and kept last so that nothing here runs after the
    // session moves on.
    m_session.confirmBranch();
}

void BranchSelectScreenState::setChoosing(bool on)
{
    if (m_choosing == on)
        return;
    m_choosing = on;
    emit choosingChanged();
}

void BranchSelectScreenState::configureServer() { launch(askServer()); }

QCoro::Task<> BranchSelectScreenState::askServer()
{
    const auto ticket = m_serverSlot.begin(this);
    auto request = ServerConfigDialogState::request(m_session, m_shell.messenger());
    const auto saved = co_await m_shell.dialogs().ask(std::move(request));
    if (!ticket || !saved)
        co_return;
    reload();
}

void BranchSelectScreenState::setStatus(LoadStatus::Value status)
{
    if (m_status != status) {
        m_status = status;
        emit statusChanged();
    }
    // Runs even when the status is unchanged, as the body also depends on the error text and the
    // list.
    followSession();
}

void BranchSelectScreenState::setErrorText(const QString &text)
{
    if (m_errorText != text) {
        m_errorText = text;
        emit errorTextChanged();
    }
    followSession();
}
