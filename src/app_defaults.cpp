#include "app_defaults.h"

#include <QtGlobal>

#ifndef TILLORA_DEFAULT_SERVER
#define TILLORA_DEFAULT_SERVER ""
#endif

QString TilloraDefaults::compiledBaseUrl()
{
    return QString::fromUtf8(TILLORA_DEFAULT_SERVER).trimmed();
}

QString TilloraDefaults::baseUrl()
{
    const QString fromEnv = qEnvironmentVariable("TILLORA_DEFAULT_SERVER").trimmed();
    return fromEnv.isEmpty() ? compiledBaseUrl() : fromEnv;
}
