#pragma once
// The app services that the session and the real-time connection drive: receipt print tracking, the
// ringer, the notifier and the updater. Each one's own object implements its interface; until it is
// installed the plain one here does nothing.
#include "utils/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

class ApiService;
struct SocketNotice;

class ReceiptPrintTracking
{
public:
    virtual ~ReceiptPrintTracking() = default;
    // Ends the following of a receipt silently (sign-in, sign-out, a change of branch or server).
    virtual void cancel() {}
    // Every real-time event, so print events wake the tracking at once.
    virtual void reconcileRealtime(const QString &event, const Json &payload)
    {
        Q_UNUSED(event);
        Q_UNUSED(payload);
    }
};

class Ringing
{
public:
    virtual ~Ringing() = default;
    virtual void configure(const QString &serverUrl, const QString &sound)
    {
        Q_UNUSED(serverUrl);
        Q_UNUSED(sound);
    }
    virtual void ring(const QString &key) { Q_UNUSED(key); }
    virtual void clear(const QString &key) { Q_UNUSED(key); }
    virtual void flashKds() {}
};

class Notifier
{
public:
    virtual ~Notifier() = default;
    // The application's toast.
    virtual void toast(const QString &message, bool isError)
    {
        Q_UNUSED(message);
        Q_UNUSED(isError);
    }
    // A business notice of the real-time connection (banner and desktop notification).
    virtual void notice(const SocketNotice &notice) { Q_UNUSED(notice); }
};

class AppUpdates
{
public:
    virtual ~AppUpdates() = default;
    // The report of a finished update, started after a sign-in and not awaited.
    virtual void flushAfterAuth(ApiService &api) { Q_UNUSED(api); }
    // Before the session moves to a server of another origin: the update state of both scopes goes.
    virtual QCoro::Task<> prepareForServerOriginChange(QString oldUrl, QString newUrl)
    {
        Q_UNUSED(oldUrl);
        Q_UNUSED(newUrl);
        co_return;
    }
    // After the move: the update views check again.
    virtual void notifyServerOriginChanged() {}
};

// Holds the opener of the guests' pending orders: the table-service screen installs it while it is
// open, and the notices' "Xem" action and the ringing bell call it. The handle takes it back, but
// only while the opener is still the one it installed.
class PendingConfirmOpeners
{
public:
    using Opener = std::function<void()>;
    virtual ~PendingConfirmOpeners() = default;
    virtual quint64 setPendingConfirmOpener(Opener opener) = 0;
    virtual void releasePendingConfirmOpener(quint64 handle) = 0;
};
