/*
 * Keeps a JSON marker of an application update in the preferences under a single key. The marker
 * is written just before an installation or at a later start, and read back after a sign-in, where
 * the running build decides whether it is reported to the server, kept or deleted. Both writers
 * build it through the same helper, so the reader meets the same fields either way. Failures end
 * in the client log, so a caller needs no handling of its own.
 */
#include "services/pending_update.h"

#include "app_flavor.h"
#include "services/api_service.h"
#include "services/client_log.h"
#include "services/local_store.h"
#include "services/system_log.h"
#include "utils/json.h"
#include "utils/json_read.h"

#include <QPointer>

#include <cmath>

namespace {

LocalStore &prefsOf(LocalStore *store) { return store ? *store : LocalStore::instance(); }

Json markerFor(int oldBuild, int expectedBuild, const QString &version, const std::string &key)
{
    Json marker = Json::object();
    marker["oldBuild"] = oldBuild;
    marker["expectedBuild"] = expectedBuild;
    marker["version"] = sstr(version);
    // Written without a zone and read back as local time in flushAfterAuth, so a change of the
    // machine's zone in between shifts the computed age by the difference.
    marker["ts"] = sstr(SystemLog::now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    marker["deviceId"] = sstr(SystemLog::deviceId);
    marker["appId"] = sstr(AppFlavor::current().applicationId);
    marker["key"] = key;
    return marker;
}

// A marker's build: the whole part of a number, 0 for anything else.
qint64 markerBuild(const Json &marker, const char *key)
{
    const Json &value = at(marker, key);
    if (!value.is_number())
        return 0;
    // A build of 41.9 reads as 41. An infinite or NaN value has no integer counterpart, so it is
    // turned into 0 before the cast.
    const double whole = std::trunc(value.get<double>());
    return std::isfinite(whole) ? qint64(whole) : 0;
}

// A marker's text: a text unchanged, another value written out; `fallback` when absent.
QString markerText(const Json &marker, const char *key, const QString &fallback)
{
    const Json &value = at(marker, key);
    return value.is_null() ? fallback : jsonText(value);
}

} // namespace

QCoro::Task<> PendingUpdate::mark(int targetBuild, int currentBuild, QString version, LocalStore *store)
{
    try {
        if (currentBuild >= targetBuild)
            co_return;
        // The time makes a repeated attempt at the same update a different key, while
        // recordBaselineUpgrade gives the same pair of builds the same key.
        const std::string key = std::to_string(currentBuild) + "_" + std::to_string(targetBuild) + "_"
                                + std::to_string(SystemLog::now().toMSecsSinceEpoch());
        const Json marker = markerFor(currentBuild, targetBuild, version, key);
        const QString text = qstr(marker.dump());
        co_await prefsOf(store).setString(kMarkerKey, text);
    } catch (...) {
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("update marker"));
    }
}

QCoro::Task<> PendingUpdate::recordBaselineUpgrade(int currentBuild, int oldBuild, QString version, LocalStore *store)
{
    try {
        LocalStore &prefs = prefsOf(store);
        if (oldBuild >= currentBuild)
            co_return;
        const std::optional<QString> existing = co_await prefs.getString(kMarkerKey);
        // A stored marker wins, because it may be the one mark wrote before the installation, with
        // its own key.
        if (existing && !existing->isEmpty())
            co_return;
        const std::string key = "boot_" + std::to_string(oldBuild) + "_" + std::to_string(currentBuild);
        const Json marker = markerFor(oldBuild, currentBuild, version, key);
        const QString text = qstr(marker.dump());
        co_await prefs.setString(kMarkerKey, text);
    } catch (...) {
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("update marker"));
    }
}

QCoro::Task<> PendingUpdate::flushAfterAuth(ApiService &api, LocalStore *store)
{
    try {
        LocalStore &prefs = prefsOf(store);
        // The service may be destroyed while the preferences are read, so the reference is not
        // used after that wait; this pointer is tested instead.
        QPointer<ApiService> service(&api);
        const std::optional<QString> raw = co_await prefs.getString(kMarkerKey);
        if (!raw || raw->isEmpty())
            co_return;
        const Json marker = parseJson(raw->toUtf8());
        if (!marker.is_object()) {
            co_await prefs.remove(kMarkerKey);
            co_return;
        }
        const AppFlavor &flavor = AppFlavor::current();
        const qint64 oldBuild = markerBuild(marker, "oldBuild");
        const qint64 expectedBuild = markerBuild(marker, "expectedBuild");
        const QString version = markerText(marker, "version", flavor.applicationVersion);
        const QString key = markerText(marker, "key", QString());
        const qint64 running = flavor.buildNumber;
        // Another application's marker belongs to that application.
        if (marker.contains("appId") && markerText(marker, "appId", QString()) != flavor.applicationId)
            co_return;

        // With a marker from 41 to 42, running 42 reports it. Running 41 (not installed yet) or 43
        // (went past it) falls through to the age check below.
        if (!key.isEmpty() && expectedBuild == running && oldBuild < running) {
            if (!service)
                co_return;
            Json body = Json::object();
            body["fromBuild"] = oldBuild;
            body["toBuild"] = running;
            body["version"] = sstr(version);
            body["key"] = sstr(key);
            // The marker is removed only after this returns: an exception jumps to the catch and
            // skips the removal.
            co_await service->postJson(QStringLiteral("/api/app/update-event"), body, std::nullopt,
                                       std::chrono::milliseconds(10000));
            co_await prefs.remove(kMarkerKey);
            co_return;
        }

        const QDateTime written = QDateTime::fromString(markerText(marker, "ts", QString()), Qt::ISODateWithMs);
        // A missing or unreadable time counts as old, so such a marker is dropped at once. Exactly
        // 604800 seconds still counts as recent.
        const bool recent = written.isValid() && written.secsTo(SystemLog::now()) <= kMaxAgeSeconds;
        if (!recent)
            co_await prefs.remove(kMarkerKey);
    } catch (...) {
        // Kept for the next sign-in.
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("update report"));
    }
}
