/*
 * Runs the Haravan actions of the integrations screen: a sync started by hand, and the list of
 * past sync sessions with the details of one. Each read or write is a coroutine with its own slot,
 * and its ticket is tested after the wait before any state changes. Sessions and details are two
 * levels: details open from a row of the shown list and close with it. Failures are told as toasts
 * and leave the lists as they were.
 */
#include "haravan_actions_state.h"

#include "integration_controls_rules.h"
#include "l10n.h"
#include "screens/settings/staff_rules.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"

namespace C = IntegrationControls;

HaravanActionsState::HaravanActionsState(ApiService &api, AppShell &shell, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell)
{
}

void HaravanActionsState::syncNow()
{
    if (m_syncing || !isOpen())
        return;
    m_syncing = true;
    emit syncingChanged();
    launch(doSync());
}

QCoro::Task<> HaravanActionsState::doSync()
{
    const auto ticket = begin(m_syncSlot);
    // The body only serves to obtain the request key; the call itself is given the key alone.
    Json body = Json::object();
    body["delta"] = true;
    const QString key = m_syncKey.forSend(body);
    Json reply;
    std::optional<QString> failure;
    try {
        QCoro::Task<Json> syncing = m_api.settings().syncHaravanNow(key);
        reply = co_await syncing;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // A sync whose answer was lost keeps its key: pressing again cannot queue the records twice.
        m_syncKey.settle(e);
        failure = StaffRules::failureText(e.message);
    }
    if (!ticket)
        co_return;
    // A reply retires the key, so the next press counts as a new sync. A failure was already
    // settled in the catch.
    if (!failure)
        m_syncKey.answered();
    m_syncing = false;
    emit syncingChanged();
    if (failure)
        m_shell.messenger().toast(*failure, true);
    else
        m_shell.messenger().toast(C::haravanSyncDoneText(reply));
}

void HaravanActionsState::showSessions()
{
    if (isOpen())
        launch(doSessions());
}

QCoro::Task<> HaravanActionsState::doSessions()
{
    const auto ticket = begin(m_sessionsSlot);
    Json list;
    try {
        QCoro::Task<Json> reading = m_api.settings().getHaravanSyncSessions();
        list = co_await reading;
    } catch (const ApiException &e) {
        if (ticket)
            m_shell.messenger().toast(StaffRules::failureText(e.message), true);
        co_return;
    }
    if (!ticket)
        co_return;
    // Entries that are not objects are skipped, so an index refers to m_sessions and not to the
    // reply. An empty list is still shown.
    m_sessions.clear();
    for (const Json &session : list)
        if (session.is_object())
            m_sessions.append(C::haravanSessionRow(session));
    m_sessionsShown = true;
    emit sessionsChanged();
}

void HaravanActionsState::openSession(int index)
{
    // The index comes from the view and is checked against the current rows. The shown flag
    // matters because closing the list leaves m_sessions filled.
    if (!isOpen() || !m_sessionsShown || index < 0 || index >= m_sessions.size())
        return;
    launch(doDetails(m_sessions.at(index).toMap().value(QStringLiteral("id")).toString()));
}

QCoro::Task<> HaravanActionsState::doDetails(QString id)
{
    const auto ticket = begin(m_detailsSlot);
    Json list;
    try {
        QCoro::Task<Json> reading = m_api.settings().getHaravanSyncSessionDetails(id);
        list = co_await reading;
    } catch (const ApiException &e) {
        if (ticket)
            m_shell.messenger().toast(StaffRules::failureText(e.message), true);
        co_return;
    }
    // Details that arrive after the list was closed must not open on their own.
    if (!ticket || !m_sessionsShown)
        co_return;
    m_details.clear();
    for (const Json &detail : list)
        if (detail.is_object())
            m_details.append(C::haravanDetailRow(detail));
    m_detailsShown = true;
    emit detailsChanged();
}

void HaravanActionsState::closeSessions()
{
    // Cancelling comes first, so a details read still under way finds its ticket void. The details
    // are then closed before the list they belong to.
    m_detailsSlot.cancel();
    m_detailsShown = false;
    m_details.clear();
    emit detailsChanged();
    m_sessionsShown = false;
    emit sessionsChanged();
}

// The session list and its flag stay untouched, so another session can be opened without reading
// the list again.
void HaravanActionsState::closeDetails()
{
    m_detailsShown = false;
    m_details.clear();
    emit detailsChanged();
}
