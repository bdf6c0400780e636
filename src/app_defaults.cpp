#include "app_defaults.h"

#include "api_client.h"

#include <QtGlobal>

#ifndef TILLORA_DEFAULT_SERVER
#define TILLORA_DEFAULT_SERVER ""
#endif

QString TilloraDefaults::compiledBaseUrl()
{
    const QString fromEnv = qEnvironmentVariable("TILLORA_DEFAULT_SERVER").trimmed();
    return fromEnv.isEmpty() ? QString::fromUtf8(TILLORA_DEFAULT_SERVER).trimmed() : fromEnv;
}

QString TilloraDefaults::baseUrl()
{
    const QString text = compiledBaseUrl();
    return text.isEmpty() ? TilloraApiClient::productionBaseUrl() : TilloraApiClient::normalizeBaseUrl(text);
}
