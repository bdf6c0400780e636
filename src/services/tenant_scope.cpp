/*
 * Decides which server the program talks to at start, and ties the stored branch and tokens to
 * that server. restoreAtStart drives it: it reads the stored addresses, lets resolveServerUrl
 * choose one, then moves the branch to a key built from the chosen origin and erases the older
 * keys. Addresses are compared through originOf and hostOf, which share one normalising parser, so
 * two spellings of an address that normalise alike give the same key. The class keeps no state of
 * its own; what lasts is in the LocalStore passed in.
 */
#include "services/tenant_scope.h"

#include "api_client.h"
#include "services/local_store.h"

#include "utils/log_categories.h"

#include <QHostAddress>
#include <QUrl>

#ifndef TILLORA_EXTRA_LOCAL_HOST
// A documentation-range address stands in until a build names its own.
#define TILLORA_EXTRA_LOCAL_HOST "203.0.113.10"
#endif

namespace {

QUrl parsed(const QString &url)
{
    return QUrl(TilloraApiClient::normalizeBaseUrl(url), QUrl::StrictMode);
}

// The scheme's default port, -1 for schemes without one we know.
int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    return -1;
}

bool acceptableHost(const QString &host)
{
    // An exact, case-sensitive match, so the host must already be in lower case, as hostOf returns
    // it.
    return !host.isEmpty() && !TenantScope::localHosts().contains(host);
}

} // namespace

bool TenantScope::plainHttpAllowed(const QString &host)
{
    const QString h = host.toLower();
    if (h == QLatin1String("localhost") || TilloraApiClient::isPrivateIPv4(h))
        return true;
    // Text that is not a numeric address gives a null QHostAddress, so a host name other than
    // localhost is refused here without a DNS lookup. IPv6 loopback, ::1, is let through by this
    // test.
    const QHostAddress address(h);
    return !address.isNull() && address.isLoopback();
}

bool TenantScope::sendsInClear(const QString &url)
{
    const QUrl u = parsed(url);
    return u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && !plainHttpAllowed(u.host());
}

QStringList TenantScope::localHosts()
{
    return {QStringLiteral("127.0.0.1"), QStringLiteral("localhost"),
            QStringLiteral(TILLORA_EXTRA_LOCAL_HOST)};
}

QString TenantScope::originOf(const QString &url)
{
    const QUrl u = parsed(url);
    if (!u.isValid())
        return {};
    const QString scheme = u.scheme().toLower();
    const QString host = u.host().toLower();
    if (scheme.isEmpty() || host.isEmpty())
        return {};
    QString origin = scheme + QStringLiteral("://") + host;
    // The port is written only when it says something the scheme does not: https with port 443
    // gets no suffix, https with 8443 gets ":8443". Without this, one server could own two sets of
    // keys.
    const int port = u.port(-1);
    if (port != -1 && port != defaultPort(scheme))
        origin += QLatin1Char(':') + QString::number(port);
    return origin;
}

QString TenantScope::hostOf(const QString &url)
{
    const QUrl u = parsed(url);
    return u.isValid() ? u.host().toLower() : QString();
}

QString TenantScope::tenantKey(const QString &origin, const QString &key)
{
    return QStringLiteral("t::") + origin + QStringLiteral("::") + key;
}

QString TenantScope::serverUrlKey(const QString &url)
{
    return QStringLiteral("server_url@") + originOf(url);
}

bool TenantScope::originChanged(const QString &a, const QString &b)
{
    return originOf(a) != originOf(b);
}

QString TenantScope::resolveServerUrl(const QString &defaultUrl, const QString &legacyGlobalUrl,
                                      const QString &scopedUrl)
{
    const QString normalizedDefault = TilloraApiClient::normalizeBaseUrl(defaultUrl);
    const QString defaultOrigin = originOf(normalizedDefault);

    // The scoped address may name a different origin from the default, since it was saved under
    // the default server's own key. The legacy address below carries no such tie and must match
    // the default's origin.
    if (!scopedUrl.trimmed().isEmpty()) {
        const QString scoped = TilloraApiClient::normalizeBaseUrl(scopedUrl);
        if (acceptableHost(hostOf(scoped)) && !sendsInClear(scoped))
            return scoped;
        if (sendsInClear(scoped))
            qCWarning(lcStore) << "saved server address left unused: plain http to a public host";
    }
    if (!legacyGlobalUrl.trimmed().isEmpty()) {
        const QString legacy = TilloraApiClient::normalizeBaseUrl(legacyGlobalUrl);
        if (acceptableHost(hostOf(legacy)) && originOf(legacy) == defaultOrigin && !sendsInClear(legacy))
            return legacy;
    }
    return normalizedDefault;
}

RestoredScope TenantScope::restoreAtStart(LocalStore *store, const QString &defaultUrl)
{
    const QString branchKey = QStringLiteral("branch_id");
    const QString legacyKey = QStringLiteral("server_url");
    const QString scopedKey = serverUrlKey(defaultUrl);
    const QString hostScopedKey = QStringLiteral("server_url@") + hostOf(defaultUrl);

    const QString legacyGlobal = store->value(legacyKey).value_or(QString());
    std::optional<QString> scoped = store->value(scopedKey);
    // Falls back to the older key, which named the host without scheme or port.
    if (!scoped)
        scoped = store->value(hostScopedKey);

    RestoredScope result;
    result.serverUrl = resolveServerUrl(defaultUrl, legacyGlobal, scoped.value_or(QString()));
    const QString &chosen = result.serverUrl;
    // Filed under the default server's key, not the chosen one's, because the next start knows
    // only the default when it looks.
    store->put(scopedKey, chosen);

    const QString originKey = tenantKey(originOf(chosen), branchKey);
    const QString hostKey = tenantKey(hostOf(chosen), branchKey);
    // Candidates run from the most specific key to the least: origin, host, then unscoped.
    std::optional<QString> branch = store->value(originKey);
    if (!branch)
        branch = store->value(hostKey);
    // The unscoped branch belonged to the server saved under "server_url" (production when none).
    if (!branch && !originChanged(legacyGlobal, chosen))
        branch = store->value(branchKey);
    // The branch is put under its new key before the old ones are erased, so it is held under some
    // key throughout.
    if (branch)
        store->put(originKey, *branch);
    // Only what is there: each removal is a change to write, and the start runs on every launch.
    if (store->contains(hostKey))
        store->erase(hostKey);
    if (store->contains(branchKey))
        store->erase(branchKey);
    eraseStoredTokens(store, chosen);
    result.branchId = branch;
    return result;
}

void TenantScope::eraseStoredTokens(LocalStore *store, const QString &serverUrl)
{
    const QString tokenKey = QStringLiteral("auth_token");
    const QStringList keys{tenantKey(originOf(serverUrl), tokenKey), tenantKey(hostOf(serverUrl), tokenKey), tokenKey};
    store->eraseWhere([&keys](const QString &key) { return keys.contains(key); });
}

// The address is taken by value so that the coroutine owns it across the wait; the store must
// outlive that wait.
QCoro::Task<> TenantScope::removeStoredTokens(LocalStore *store, QString serverUrl)
{
    eraseStoredTokens(store, serverUrl);
    co_await store->written();
}
