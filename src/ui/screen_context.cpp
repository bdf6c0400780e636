/*
 * Hands out the shared services of the root scope as references, read from the scope on each call.
 * These getters require a scope, so hasSession() has to be true before one is used.
 */
#include "ui/screen_context.h"

#include "providers/root_scope.h"

#include <QtGlobal>

ApiService &ScreenContext::api() const
{
    // hasSession() only tells that a scope is set; this getter also requires the scope to have an
    // API service.
    Q_ASSERT(m_scope && m_scope->api());
    return *m_scope->api();
}

AuthProvider &ScreenContext::session() const
{
    Q_ASSERT(m_scope);
    return *m_scope->auth();
}

PosProvider &ScreenContext::pos() const
{
    Q_ASSERT(m_scope);
    return *m_scope->pos();
}

CustomerDisplayController &ScreenContext::customerDisplay() const
{
    Q_ASSERT(m_scope);
    return *m_scope->customerDisplay();
}

LocalStore &ScreenContext::store() const
{
    Q_ASSERT(m_scope);
    return *m_scope->store();
}

AppNotifier &ScreenContext::notifier() const
{
    Q_ASSERT(m_scope);
    return m_scope->notifier();
}

AppUpdater &ScreenContext::updater() const
{
    Q_ASSERT(m_scope);
    return m_scope->updater();
}

ReceiptPrintTracker &ScreenContext::printTracker() const
{
    Q_ASSERT(m_scope);
    return m_scope->printTracker();
}
