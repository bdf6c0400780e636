#include "providers/root_scope.h"

#include "providers/auth_provider.h"
#include "providers/customer_display_controller.h"
#include "providers/pos_provider.h"
#include "services/api_service.h"
#include "services/local_store.h"

RootScope::RootScope(ApiService *api, LocalStore *store, QObject *parent)
    : QObject(parent), m_api(api), m_store(store ? store : &LocalStore::instance())
{
}

RootScope::~RootScope() = default;

AuthProvider *RootScope::auth()
{
    if (!m_auth)
        m_auth = new AuthProvider(m_api, m_store, this);
    return m_auth;
}

PosProvider *RootScope::pos()
{
    if (!m_pos)
        m_pos = new PosProvider(m_api, this);
    return m_pos;
}

CustomerDisplayController *RootScope::customerDisplay()
{
    if (!m_display) {
        m_display = new CustomerDisplayController(m_api, this);
        m_display->attach(pos());
    }
    return m_display;
}

void RootScope::replacePos(PosProvider *pos)
{
    if (!pos || pos == m_pos)
        return;
    PosProvider *old = m_pos;
    pos->setParent(this);
    m_pos = pos;
    if (m_display)
        m_display->attach(pos);
    emit posChanged();
    if (old)
        old->deleteLater();
}

ApiService *RootScope::api() const { return m_api; }
