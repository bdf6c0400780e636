#include "providers/auth_provider.h"

#include "app_defaults.h"
#include "l10n.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "services/tenant_scope.h"

#include <QDebug>
#include <qcoro/qcorosignal.h>

AuthProvider::AuthProvider(ApiService *api, LocalStore *store, QObject *parent)
    : QObject(parent), m_api(api), m_store(store ? store : &LocalStore::instance())
{
    loadPreferences();
}

QCoro::Task<> AuthProvider::loadPreferences()
{
    QPointer<AuthProvider> self(this);
    try {
        // The full migration of older keys comes with the sign-in flow; here the build's default
        // server and the branch saved for it.
        const QString serverUrl = TilloraDefaults::baseUrl();
        const auto branch = co_await m_store->getString(
            TenantScope::tenantKey(TenantScope::originOf(serverUrl), QStringLiteral("branch_id")));
        if (!self)
            co_return;
        if (m_api) {
            m_api->setBaseUrl(serverUrl);
            m_api->setToken(std::nullopt);
        }
        if (branch && !branch->isEmpty())
            m_branchId = *branch;
        if (m_api)
            m_api->setBranchId(m_branchId);
        const auto lang = co_await m_store->getString(QStringLiteral("app_lang"));
        if (!self)
            co_return;
        if (lang) {
            m_language = L10n::clean(*lang);
            L10n::setLocale(m_language);
        }
    } catch (const std::exception &e) {
        qWarning() << "session: preferences not loaded:" << e.what();
    }
    if (!self)
        co_return;
    m_loading = false;
    emit changed();
    emit loadFinished();
}

QCoro::Task<> AuthProvider::loaded()
{
    if (!m_loading)
        co_return;
    co_await qCoro(this, &AuthProvider::loadFinished);
}

void AuthProvider::_setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit changed();
}

void AuthProvider::_setBranch(QString branchId, bool keepBranch)
{
    m_branchId = std::move(branchId);
    m_keepBranch = keepBranch;
    if (m_api)
        m_api->setBranchId(m_branchId);
    emit changed();
}

void AuthProvider::_setSession(std::optional<QString> token, QVariantMap user, bool mustChangePin)
{
    m_token = std::move(token);
    m_user = std::move(user);
    m_mustChangePin = mustChangePin;
    if (m_api)
        m_api->setToken(m_token);
    emit changed();
}
