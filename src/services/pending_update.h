#pragma once
// The record of an update in progress, kept in the preferences until the updater has reported it.
#include <QString>
#include <qcoro/qcorotask.h>

class LocalStore;

class PendingUpdate
{
public:
    PendingUpdate() = delete;
    static inline const QString kMarkerKey = QStringLiteral("pending_update_marker");

    // When `oldBuild` is lower than `currentBuild` and no marker exists, stores one:
    // {"oldBuild", "expectedBuild", "version", "ts", "deviceId", "appId", "key"} with the key
    // "boot_<old>_<new>". Never throws. `store` null: the process-wide preferences.
    static QCoro::Task<> recordBaselineUpgrade(int currentBuild, int oldBuild, QString version,
                                              LocalStore *store = nullptr);
};
