#pragma once
// The guard that money and stock operations call before they send.
#include <QString>

#include <functional>

class ConnectivityStatus;

using ToastFn = std::function<void(const QString &message, bool isError)>;

// True when writes are allowed now; otherwise shows an error toast naming the action (already
// translated) and the reason, and gives false. `toast` empty: the application's toast.
bool ensureOnlineForMutation(const QString &actionName, const ConnectivityStatus &status, const ToastFn &toast = {});
bool ensureOnlineForMutation(const QString &actionName);
