/*
 * Settles the default server address from a build-time macro, an optional environment override and
 * a production fallback, each step feeding the next.
 */
#include "app_defaults.h"

#include "api_client.h"

#include <QtGlobal>

#ifndef TILLORA_DEFAULT_SERVER
#define TILLORA_DEFAULT_SERVER ""
#endif
// Set by the build (on for Debug unless configured otherwise); a build that does not say is a release.
#ifndef TILLORA_DEV_OVERRIDES
#define TILLORA_DEV_OVERRIDES 0
#endif

bool TilloraDefaults::environmentOverrides() { return TILLORA_DEV_OVERRIDES != 0; }

QString TilloraDefaults::chooseBaseUrl(const QString &compiled, const QString &fromEnvironment, bool overrides)
{
    // A blank override counts as unset: with overrides on, "  " and a compiled " a " give "a".
    const QString fromEnv = overrides ? fromEnvironment.trimmed() : QString();
    return fromEnv.isEmpty() ? compiled.trimmed() : fromEnv;
}

QString TilloraDefaults::compiledBaseUrl()
{
    const bool overrides = environmentOverrides();
    return chooseBaseUrl(QString::fromUtf8(TILLORA_DEFAULT_SERVER),
                         overrides ? qEnvironmentVariable("TILLORA_DEFAULT_SERVER") : QString(), overrides);
}

QString TilloraDefaults::baseUrl()
{
    // Emptiness is tested before normalising, so normalizeBaseUrl never gets a blank text from
    // here.
    const QString text = compiledBaseUrl();
    return text.isEmpty() ? TilloraApiClient::productionBaseUrl() : TilloraApiClient::normalizeBaseUrl(text);
}
