#pragma once
// Our Socket.IO v4 client: Engine.IO v4 over a WebSocket, with Engine.IO long-polling when the WebSocket
// cannot be opened, namespace "/" only and text packets only (the server sends no binary). Every event
// in the "_rt" envelope passes a RealtimeEventGuard, and every (re)connection resumes after the last
// accepted event.
#include "utils/json_fwd.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QWebSocket;

// Drops events already seen (by "_rt"."event_id") and events not newer than the version already
// accepted for their branch and entity.
class RealtimeEventGuard
{
public:
    static constexpr int kMaxRemembered = 1024;

    // True when the event is to be delivered; records what it accepts.
    bool accept(const Json &payload);
    // Forgets every remembered id, every version and the cursor.
    void reset();
    // The resume cursor: the id of the last event accepted with an id.
    std::optional<QString> lastEventId() const { return m_lastEventId; }

private:
    void _remember(const QString &eventId);

    QSet<QString> m_ids;
    std::deque<QString> m_order;
    QHash<QString, qint64> m_versions; // "<branch id>|<entity>" -> highest accepted version
    std::optional<QString> m_lastEventId;
};

struct RealtimeOptions
{
    QStringList transports{QStringLiteral("websocket"), QStringLiteral("polling")};
    // From the start of an attempt until the server accepted the Socket.IO connection.
    std::chrono::milliseconds timeout{20000};
    bool reconnection = true;
    qint64 reconnectionAttempts = 1073741824;
    std::chrono::milliseconds reconnectionDelay{400};
    std::chrono::milliseconds reconnectionDelayMax{8000};
    double randomizationFactor = 0.5;
    // 0 <= r < 1; spreads the reconnection delays (replaceable by tests).
    std::function<double()> random;
};

// The n-th reconnection delay (n from 1) for the random draw r: the delay doubled n - 1 times, moved
// by up to the randomization factor of itself either way, at most the largest delay.
qint64 realtimeReconnectDelay(const RealtimeOptions &options, qint64 attempt, double r);
// A "connect_error" that is the server refusing this connection (it names a reason code: the token,
// the branch, the rights), said for the person; "" for any other failure (no answer, a time-out).
QString realtimeRefusalText(const Json &connectError);

class TilloraRealtimeClient : public QObject
{
    Q_OBJECT
public:
    using ConnectionCallback = std::function<void(bool connected)>;
    using EventCallback = std::function<void(const QString &event, const Json &payload)>;

    // Reads the device identity for the connection parameters; installed by the start-up, empty until
    // then. A reader that throws counts as no identity.
    static inline std::function<QString()> deviceIdReader;

    explicit TilloraRealtimeClient(QObject *parent = nullptr);
    ~TilloraRealtimeClient() override;

    // Opens a connection (closing any previous one first) and returns at once; connection changes,
    // subscribed events, "realtime:resync_required", "realtime:resume_complete" and "connect_error"
    // arrive through the callbacks. Retries without end, with the back-off: after a loss, a failed
    // attempt, a refusal by the server and the server ending the socket alike.
    void connect(const QString &branchId, const QString &device, const QStringList &events,
                 ConnectionCallback onConnection, EventCallback onEvent, const QString &token,
                 const QString &serverUrl);
    // Closes and releases the connection without calling back; the guard keeps its memory.
    void disconnect();
    // The next connection does not resume.
    void resetResumeCursor() { m_guard.reset(); }
    void dispose() { disconnect(); }

    bool connected() const { return m_connected; }
    // A connection exists (open, being opened, or waiting to reconnect).
    bool hasSocket() const { return m_active; }
    // "websocket" or "polling" while a transport is open, else "".
    QString transportName() const;
    const RealtimeEventGuard &guard() const { return m_guard; }

    // Sends an event on "/" while connected; dropped otherwise.
    void emitEvent(const QString &event, const Json &payload);

    // Connection and reconnection settings; read at every attempt.
    RealtimeOptions options;

private:
    enum class Transport { None, WebSocket, Polling };

    void openAttempt();
    void openTransport(int index);
    void openWebSocket(int gen);
    void openPolling(int gen);
    void poll(int gen);
    void flushPollingWrites(int gen);
    QUrl engineUrl(const QString &transport) const;

    void sendEnginePacket(const QString &packet);
    void onEnginePayload(int gen, const QString &payload);
    void onEnginePacket(int gen, const QString &packet);
    void onSocketIoPacket(int gen, const QString &packet);
    void onEvent(const QString &name, const Json &payload);
    // The transport ended (or never opened): fall back, report a failed attempt or a loss, reconnect.
    void onTransportClosed(int gen, const QString &reason);
    void onConnectTimeout();
    void closeEngine(bool polite);
    void scheduleReconnect();

    RealtimeEventGuard m_guard;

    // What connect was given.
    QString m_branchId;
    QString m_device;
    QString m_token;
    QString m_serverUrl;
    QString m_deviceId;
    QSet<QString> m_events;
    ConnectionCallback m_onConnection;
    EventCallback m_onEvent;

    bool m_active = false;    // between connect and disconnect
    bool m_connected = false; // Socket.IO connection accepted
    int m_gen = 0;            // raised whenever a transport is dropped; stale callbacks compare it
    int m_transportIndex = 0;
    Transport m_transport = Transport::None;
    bool m_engineOpen = false;
    QString m_sid;
    qint64 m_backoffAttempts = 0;

    QPointer<QWebSocket> m_ws;
    QNetworkAccessManager *m_nam = nullptr;
    QPointer<QNetworkReply> m_pollGet;
    QPointer<QNetworkReply> m_pollPost;
    QStringList m_pendingWrites;

    QTimer m_connectTimer;
    QTimer m_pingWatchdog;
    QTimer m_reconnectTimer;
};
