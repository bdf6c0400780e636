#pragma once
// The record of an update in progress, kept in the preferences until the first sign-in after it has
// reported the update to the server, or until it is older than 7 days.
#include <QString>
#include <qcoro/qcorotask.h>

class ApiService;
class LocalStore;

class PendingUpdate
{
public:
    PendingUpdate() = delete;
    static inline const QString kMarkerKey = QStringLiteral("pending_update_marker");
    // A marker whose build never arrived is dropped after this long.
    static constexpr qint64 kMaxAgeSeconds = 7 * 24 * 3600;

    // Markers are {"oldBuild", "expectedBuild", "version", "ts", "deviceId", "appId", "key"}; "ts" is the
    // local time without zone. `store` null: the process-wide preferences. None of these throws.

    // Before an installation: when `currentBuild` is lower than `targetBuild`, stores a marker with the
    // key "<old>_<new>_<ms since 1970>", replacing an earlier one.
    static QCoro::Task<> mark(int targetBuild, int currentBuild, QString version, LocalStore *store = nullptr);
    // An upgrade noticed at start: when `oldBuild` is lower than `currentBuild` and no marker exists,
    // stores one with the key "boot_<old>_<new>".
    static QCoro::Task<> recordBaselineUpgrade(int currentBuild, int oldBuild, QString version,
                                              LocalStore *store = nullptr);
    // After a sign-in: reports an arrived update (POST /api/app/update-event) and deletes the marker;
    // keeps another application's marker and, for up to 7 days, one whose build has not arrived. A
    // failed report keeps the marker for the next sign-in.
    static QCoro::Task<> flushAfterAuth(ApiService &api, LocalStore *store = nullptr);
};
