/*
 * Turns a server address into a release scope and judges offers against it. forServer picks the
 * channel by comparing hosts, key and storagePrefix flatten the scope to text, and
 * isDownloadUrlSafeForScope compares an address with the scope's origin. Both sides of that
 * comparison pass through normalizedServerOrigin, so differences in spelling that it evens out do
 * not matter.
 */
#include "services/release_scope.h"

#include "api_client.h"
#include "app_defaults.h"
#include "services/tenant_scope.h"

#include <QUrl>

QString ReleaseScope::key() const
{
    return serverOrigin + QLatin1Char('|') + channel + QLatin1Char('|') + platform;
}

QString ReleaseScope::storagePrefix() const
{
    return QStringLiteral("release::") + key() + QStringLiteral("::");
}

QString ReleaseScope::normalizedServerOrigin(const QString &url)
{
    return TenantScope::originOf(url);
}

ReleaseScope ReleaseScope::forServer(const QString &serverUrl, const QString &platform)
{
    ReleaseScope scope;
    scope.serverOrigin = normalizedServerOrigin(serverUrl);
    const QString host = TenantScope::hostOf(serverUrl);
    const QString productionHost = TenantScope::hostOf(TilloraApiClient::productionBaseUrl());
    // The build's default server is this build's review server.
    const QString reviewHost = TenantScope::hostOf(TilloraDefaults::baseUrl());
    // Production is tested first and wins if both hosts are equal. An address without a host ends
    // as "custom" and cannot match an empty configured host.
    if (!host.isEmpty() && host == productionHost)
        scope.channel = QStringLiteral("production");
    else if (!host.isEmpty() && (host == reviewHost || host.contains(QLatin1String("review"))))
        scope.channel = QStringLiteral("review");
    else
        scope.channel = QStringLiteral("custom");
    scope.platform = platform.trimmed().toLower();
    return scope;
}

ReleaseDecision evaluateRelease(int runningBuild, int offeredBuild, bool mandatory)
{
    ReleaseDecision decision;
    decision.available = offeredBuild > runningBuild;
    decision.mandatory = decision.available && mandatory;
    return decision;
}

bool isDownloadUrlSafeForScope(const QString &url, const ReleaseScope &scope)
{
    const QString text = url.trimmed();
    if (text.isEmpty())
        return false;
    const QUrl parsed(text);
    if (!parsed.isValid())
        return false;
    // "/files/a.exe" passes and "files/a.exe" fails; "//host/a.exe" has no scheme either, but
    // names a host of its own.
    if (parsed.scheme().isEmpty())
        return text.startsWith(QLatin1Char('/')) && !text.startsWith(QLatin1String("//"));
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const QString origin = ReleaseScope::normalizedServerOrigin(text);
    // Without the empty check, an address with no origin would match a scope with none.
    return !origin.isEmpty() && origin == scope.serverOrigin;
}
