/*
 * Runs the load cycle of a tab. shown() starts it once and reload() at will; load() awaits the
 * subclass's fetch() and runs the function it returns only while its ticket holds.
 */
#include "cash_flow_tab_state.h"

#include "api_client.h"
#include "cash_flow_values.h"
#include "l10n.h"
#include "services/launch.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"

CashFlowTabState::CashFlowTabState(AppShell &shell, QObject *parent) : QObject(parent), m_shell(shell) {}

void CashFlowTabState::shown()
{
    if (m_started)
        return;
    reload();
}

void CashFlowTabState::reload()
{
    // Set before the load ends, so a failed first load is not repeated by shown().
    m_started = true;
    launch(load());
}

void CashFlowTabState::toast(const QString &text, bool isError) { m_shell.messenger().toast(text, isError); }

QCoro::Task<> CashFlowTabState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    if (m_status != LoadStatus::Loading) {
        m_status = LoadStatus::Loading;
        emit statusChanged();
    }
    std::function<void()> apply;
    std::optional<QString> failure;
    try {
        auto fetching = fetch();
        apply = co_await fetching;
    } catch (const ApiException &e) {
        failure = CashFlowValues::failureText(e.message);
    }
    if (!ticket)
        co_return;
    if (failure) {
        m_error = *failure;
        m_status = LoadStatus::Failed;
    } else {
        // Applied before the status signal, so listeners find the new data in place.
        if (apply)
            apply();
        m_error.clear();
        m_status = LoadStatus::Ready;
    }
    emit statusChanged();
    emit loadFinished();
}
