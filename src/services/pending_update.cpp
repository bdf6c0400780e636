#include "services/pending_update.h"

#include "app_flavor.h"
#include "services/local_store.h"
#include "services/system_log.h"
#include "utils/json.h"
#include "services/client_log.h"

QCoro::Task<> PendingUpdate::recordBaselineUpgrade(int currentBuild, int oldBuild, QString version, LocalStore *store)
{
    try {
        LocalStore &prefs = store ? *store : LocalStore::instance();
        if (oldBuild >= currentBuild)
            co_return;
        if (co_await prefs.getString(kMarkerKey))
            co_return;
        Json marker = Json::object();
        marker["oldBuild"] = oldBuild;
        marker["expectedBuild"] = currentBuild;
        marker["version"] = sstr(version);
        marker["ts"] = sstr(SystemLog::now().toUTC().toString(Qt::ISODateWithMs));
        marker["deviceId"] = sstr(SystemLog::deviceId);
        marker["appId"] = sstr(AppFlavor::current().applicationId);
        marker["key"] = "boot_" + std::to_string(oldBuild) + "_" + std::to_string(currentBuild);
        co_await prefs.setString(kMarkerKey, qstr(marker.dump()));
    } catch (...) {
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("update marker"));
    }
}
