#pragma once
// The one shared real-time connection of the application (device kind "pos"): hands every subscribed
// event to its listeners and reacts to a few business events the same way on every screen: sounds,
// rings, notices, the receipt print tracker, and one "sync:reconnected" after every reconnection.
#include "realtime_client.h"
#include "utils/json.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>

class QNetworkAccessManager;
class QQmlEngine;
class QJSEngine;

// A notice for the user, as the service builds it; shown by the session's notifier.
struct SocketNotice
{
    QString title;
    QString body;
    bool inApp = true;
    bool osNotify = true;
    bool showViewAction = false;
};

// What the service needs of the session's ringer, notifier and receipt print tracker. Each is empty
// until its owner installs it; an empty hook does nothing. `playSound` defaults to the shared
// notification player.
struct SocketServiceHooks
{
    std::function<void(const QString &serverUrl, const QString &sound)> configureRing;
    std::function<void(const QString &key)> ring;
    std::function<void(const QString &key)> clearRing;
    std::function<void()> flashKds;
    std::function<void(const QString &event, const Json &payload)> reconcilePrint;
    std::function<void(const SocketNotice &notice)> notify;
    std::function<void(const QString &serverUrl, const QString &sound, double volume)> playSound;
};

class SocketService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY roleChanged)
    // Why the server refused the connection (its token, branch or rights), said for the person; "" while
    // it is not refused. A new refusal is also told once through the notifier.
    Q_PROPERTY(QString refusal READ refusal NOTIFY refusalChanged)
public:
    using Listener = std::function<void(const QString &event, const Json &payload)>;
    using ListenerHandle = quint64;

    // Who a listener belongs to. Screen listeners end at sign-out or a change of server; app-wide
    // ones (objects made once for the whole run) keep hearing events on the next connection.
    enum class ListenerScope { Screen, App };

    // The 33 business events, in the order they are subscribed.
    static const QStringList kEvents;
    static inline const QString kReconnected = QStringLiteral("sync:reconnected");

    static SocketService &instance();
    static SocketService *create(QQmlEngine *, QJSEngine *);

    bool connected() const { return m_connected; }
    QString refusal() const { return m_refusal; }
    QString role() const { return m_role; }
    void setRole(const QString &role);

    // Makes the shared connection current for these values (see the source for when it reconnects).
    Q_INVOKABLE void connect(const QString &serverUrl, const QString &branchId, const QString &token);
    // Adds a listener; the handle removes it. A listener added during a delivery hears the next event.
    ListenerHandle addListener(Listener listener, ListenerScope scope = ListenerScope::Screen);
    void removeListener(ListenerHandle handle);
    int listenerCount() const { return int(m_listeners.size()); }
    // Re-reads the sound and routing configurations from the app settings.
    QCoro::Task<> reloadSoundConfig();
    // Sign-out or change of server: closes the connection, forgets server, branch, token,
    // configurations and role, and removes the screens' listeners. Not connected afterwards.
    Q_INVOKABLE void logoutDisconnect();

    SocketServiceHooks hooks;
    // Milliseconds since the epoch; measures outages (replaceable by tests).
    std::function<qint64()> clock;

    TilloraRealtimeClient &client() { return m_client; }
    const std::optional<Json> &soundConfig() const { return m_soundConfig; }
    const std::optional<Json> &routingConfig() const { return m_routingConfig; }

    // Tells whether a paid order's payment came from this till (the checkout knows its own payments):
    // its "payment:done" then raises no "the guest paid" notice.
    static void setOwnPaymentCheck(std::function<bool(const QString &orderId)> check);

    // The rules, open for tests.
    static std::optional<SocketNotice> _notificationFor(const QString &event, const Json &payload);
    static QString _notificationCategory(const QString &event);
    bool _roleReceivesCategory(const QString &category) const;
    static QString _ringKeyOf(const Json &payload);
    static QString _staffRingKeyOf(const Json &payload);

    // A fresh service, for tests that need their own.
    explicit SocketService(QObject *parent = nullptr);

signals:
    void connectedChanged();
    void roleChanged();
    void refusalChanged();

private:
    struct Entry
    {
        Listener listener;
        ListenerScope scope;
    };

    void onConnection(bool connected, bool &previous);
    void onEvent(const QString &event, const Json &payload);
    void setConnected(bool connected);
    void setRefusal(const QString &text);
    void _dispatch(const QString &event, const Json &payload);
    void _notifyBusiness(const QString &event, const Json &payload);
    void _handleSoundNotification(const QString &event, const Json &payload);
    void _updateRingResolution(const QString &event, const Json &payload);
    void _logConnectErrorOnce(const Json &error);
    void _logTransition(bool connected);
    void startReload();
    qint64 now() const;

    TilloraRealtimeClient m_client;
    QNetworkAccessManager *m_nam = nullptr;
    bool m_connected = false; // the live badge: on from an accepted connection until it is lost or refused
    QString m_role;
    QString m_refusal;
    std::optional<QString> m_serverUrl;
    std::optional<QString> m_branchId;
    std::optional<QString> m_token;
    std::optional<Json> m_soundConfig;
    std::optional<Json> m_routingConfig;
    std::optional<qint64> m_lostAt;
    bool m_outageLogged = false;
    // Raised at sign-out, so a configuration read still running then is not kept.
    int m_session = 0;
    std::map<ListenerHandle, Entry> m_listeners; // handles grow, so this is insertion order
    ListenerHandle m_nextHandle = 1;
};
