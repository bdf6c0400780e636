/*
 * Keeps one Socket.IO connection alive over Engine.IO 4, by websocket or long polling, and hands
 * subscribed events to two callbacks. Each attempt walks the transport list until a handshake
 * succeeds, then joins the default namespace; a loss or refusal leads to a delayed new attempt.
 * Incoming text passes from the engine layer to the Socket.IO layer and then through
 * RealtimeEventGuard, which drops repeated and outdated events and keeps the cursor for resuming.
 * Every closed engine raises m_gen, and handlers carry the number they were made with, so late
 * signals of an old engine do nothing.
 */
#include "realtime_client.h"
#include "utils/log_categories.h"

#include "utils/json_read.h"
#include "l10n.h"
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <cmath>

namespace {

// An integer, or a text holding a decimal integer; anything else is no version.
std::optional<qint64> versionOf(const Json &rt)
{
    auto it = rt.find("version");
    if (it == rt.end())
        return std::nullopt;
    // A fractional number such as 3.0 is not an integer here and gives no version.
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_string()) {
        const QString text = qstr(it->get<std::string>());
        static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
        if (!decimal.match(text).hasMatch())
            return std::nullopt;
        // The pattern limits the characters, not the size: twenty nines match it but overflow 64
        // bits, so ok turns false and the text counts as no version.
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
    return std::nullopt;
}

// Joins and splits the packets that share one polling body; a websocket message carries a single
// packet and needs no separator.
constexpr QChar kRecordSeparator(0x1e);

} // namespace

// --- RealtimeEventGuard ---

bool RealtimeEventGuard::accept(const Json &payload)
{
    // A payload that is no object or has no "_rt" object cannot be judged, so it is let through
    // and leaves no trace in the guard.
    if (!payload.is_object())
        return true;
    auto rtIt = payload.find("_rt");
    if (rtIt == payload.end() || !rtIt->is_object())
        return true;
    const Json &rt = *rtIt;
    const QString eventId = textOf(rt, "event_id");
    const QString branchId = textOf(rt, "branch_id");
    const QString entity = textOf(rt, "entity");
    const std::optional<qint64> version = versionOf(rt);

    // Without an id the event can be neither remembered nor used as a cursor; it passes before its
    // version is looked at.
    if (eventId.isEmpty())
        return true;
    if (m_ids.contains(eventId))
        return false;
    // Versions are compared per branch and entity: branch "b1" with entity "orders" gives the key
    // "b1|orders".
    const QString key = branchId + u'|' + entity;
    if (!entity.isEmpty() && version) {
        auto known = m_versions.constFind(key);
        // With 7 stored, an incoming 7 or 6 is dropped and 8 passes. The dropped id is remembered
        // too, but m_lastEventId stays on the last accepted event, so the resume cursor does not
        // move.
        if (known != m_versions.constEnd() && *known >= *version) {
            _remember(eventId);
            return false;
        }
        m_versions.insert(key, *version);
    }
    _remember(eventId);
    m_lastEventId = eventId;
    return true;
}

void RealtimeEventGuard::reset()
{
    // With the versions gone, a lower number than before is accepted again; with the cursor gone,
    // the next connection sends no resume request until another event has been accepted.
    m_ids.clear();
    m_order.clear();
    m_versions.clear();
    m_lastEventId.reset();
}

void RealtimeEventGuard::_remember(const QString &eventId)
{
    // m_ids and m_order must hold the same ids. A second queue entry for one id would later remove
    // it from the set while its other entry is still queued.
    if (m_ids.contains(eventId))
        return;
    m_ids.insert(eventId);
    m_order.push_back(eventId);
    // The oldest ids leave first. A repeat of a forgotten id can then be stopped only by the
    // version check.
    while (int(m_order.size()) > kMaxRemembered) {
        m_ids.remove(m_order.front());
        m_order.pop_front();
    }
}

// --- back-off ---

QString realtimeRefusalText(const Json &connectError)
{
    // Only an error with a "code" inside "data" counts as a refusal. The errors built in this
    // client, such as a time-out, hold just a "message" and give an empty text.
    const QString code = textOf(at(connectError, "data"), "code");
    if (code.isEmpty())
        return {};
    const QString reason = textOf(connectError, "message", code);
    return t(QStringLiteral("Máy chủ từ chối kết nối thời gian thực: %1")).arg(reason);
}

// Doubles the base for each attempt, counted from 1, then shifts it by a random share. With base
// 1000, factor 0.5 and a maximum of 5000, attempt 2 starts from 2000: r = 0.25 gives a deviation
// of 250 and a wait of 1750, r = 0.75 a deviation of 750 and a wait of 2750.
qint64 realtimeReconnectDelay(const RealtimeOptions &options, qint64 attempt, double r)
{
    const double base = double(options.reconnectionDelay.count());
    const double max = double(options.reconnectionDelayMax.count());
    // Past 2^40 the cap holds anyway; keeps pow finite.
    double ms = base * std::pow(2.0, double(std::clamp<qint64>(attempt - 1, 0, 40)));
    if (options.randomizationFactor > 0) {
        const double deviation = std::floor(r * options.randomizationFactor * ms);
        // The first decimal digit of r picks the direction, even for shorter and odd for longer,
        // so a single random number supplies both size and sign.
        ms = (qint64(std::floor(r * 10)) & 1) == 0 ? ms - deviation : ms + deviation;
    }
    // The cap comes after the random shift, so no wait exceeds the maximum, though a shift
    // downwards can still end below it.
    return qint64(std::min(ms, max));
}

// --- TilloraRealtimeClient ---

TilloraRealtimeClient::TilloraRealtimeClient(QObject *parent) : QObject(parent)
{
    m_connectTimer.setSingleShot(true);
    m_pingWatchdog.setSingleShot(true);
    m_reconnectTimer.setSingleShot(true);
    // QObject::connect is written out because this class's own connect() hides it; the same holds
    // for disconnect().
    QObject::connect(&m_connectTimer, &QTimer::timeout, this, &TilloraRealtimeClient::onConnectTimeout);
    QObject::connect(&m_pingWatchdog, &QTimer::timeout, this,
                     [this] { onTransportClosed(m_gen, QStringLiteral("ping timeout")); });
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this, &TilloraRealtimeClient::openAttempt);
}

TilloraRealtimeClient::~TilloraRealtimeClient()
{
    disconnect();
}

void TilloraRealtimeClient::connect(const QString &branchId, const QString &device, const QStringList &events,
                                    ConnectionCallback onConnection, EventCallback onEvent, const QString &token,
                                    const QString &serverUrl)
{
    // Ends a running connection under its old settings, before the fields its closing packets are
    // built from are overwritten.
    disconnect();
    QString deviceId;
    // A reader that throws does not stop the connection: the id stays empty, and both the URL and
    // the auth packet then leave it out.
    if (deviceIdReader) {
        try {
            deviceId = deviceIdReader();
        } catch (...) {
            qCWarning(lcRealtime) << "device-id reader failed";
            deviceId.clear();
        }
    }
    m_branchId = branchId;
    m_device = device;
    m_token = token;
    m_serverUrl = serverUrl;
    m_deviceId = deviceId;
    m_events = QSet<QString>(events.begin(), events.end());
    m_onConnection = std::move(onConnection);
    m_onEvent = std::move(onEvent);
    // Must be set before openAttempt(), which returns at once while the client is inactive.
    m_active = true;
    m_backoffAttempts = 0;
    openAttempt();
}

// Ends the connection without calling either callback. It may be called from inside a callback:
// the callers there compare m_gen and m_active afterwards and stop.
void TilloraRealtimeClient::disconnect()
{
    if (!m_active)
        return;
    // "41" leaves the namespace. It has to be handed over before closeEngine(), which drops the
    // socket and clears the write queue.
    if (m_connected)
        sendEnginePacket(QStringLiteral("41"));
    closeEngine(true);
    m_reconnectTimer.stop();
    m_connectTimer.stop();
    m_active = false;
    m_connected = false;
}

QString TilloraRealtimeClient::transportName() const
{
    // m_transport is set as soon as a transport is tried; the name is given out only after the
    // handshake.
    if (!m_engineOpen)
        return {};
    return m_transport == Transport::WebSocket ? QStringLiteral("websocket")
           : m_transport == Transport::Polling ? QStringLiteral("polling")
                                               : QString();
}

void TilloraRealtimeClient::emitEvent(const QString &event, const Json &payload)
{
    // Events sent while not connected are dropped, not queued for later.
    if (!m_connected)
        return;
    // In "42" the 4 marks an engine message and the 2 a Socket.IO event; event "x" with payload
    // {"a":1} goes out as 42["x",{"a":1}].
    const Json packet = Json::array({sstr(event), payload});
    sendEnginePacket(QStringLiteral("42") + qstr(packet.dump()));
}

void TilloraRealtimeClient::openAttempt()
{
    if (!m_active)
        return;
    closeEngine(false);
    // One time limit covers the whole attempt: falling back to the next transport does not restart
    // it.
    m_connectTimer.start(options.timeout);
    openTransport(0);
}

void TilloraRealtimeClient::openTransport(int index)
{
    m_transportIndex = index;
    // An index outside the list yields an empty name, so an empty transport list ends in the last
    // branch. That branch reports through a zero timer, which keeps the error callback from
    // running inside connect().
    const QString name = options.transports.value(index);
    const int gen = m_gen;
    if (name == QLatin1String("websocket"))
        openWebSocket(gen);
    else if (name == QLatin1String("polling"))
        openPolling(gen);
    else
        QTimer::singleShot(0, this, [this, gen] { onTransportClosed(gen, QStringLiteral("no transport")); });
}

QUrl TilloraRealtimeClient::engineUrl(const QString &transport) const
{
    QUrl server(m_serverUrl.trimmed());
    QUrl url;
    const bool secure = server.scheme() == QLatin1String("https") || server.scheme() == QLatin1String("wss");
    if (transport == QLatin1String("websocket"))
        url.setScheme(secure ? QStringLiteral("wss") : QStringLiteral("ws"));
    else
        url.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
    // Only scheme, host and port of the server URL are used; a path in it is dropped.
    url.setHost(server.host());
    // port() is -1 when the URL names none, and the scheme's default then applies.
    if (server.port() > 0)
        url.setPort(server.port());
    url.setPath(QStringLiteral("/socket.io/"));

    // Encoded by hand: QUrlQuery leaves "+" alone, which the server would read as a blank.
    auto pair = [](const char *key, const QString &value) {
        // For example "a+b" becomes "a%2Bb".
        return QString::fromLatin1(key) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    QStringList query{pair("branch", m_branchId), pair("device", m_device), pair("token", m_token)};
    if (!m_deviceId.isEmpty())
        query << pair("deviceId", m_deviceId);
    query << pair("EIO", QStringLiteral("4")) << pair("transport", transport);
    if (transport == QLatin1String("polling")) {
        // A random value makes each polling URL different, so no cache on the way can answer it
        // with an older body.
        query << pair("t", QString::number(QRandomGenerator::global()->generate64(), 36));
        // The first poll has no sid and thereby asks for a new session; later requests name the
        // session they belong to.
        if (!m_sid.isEmpty())
            query << pair("sid", m_sid);
    }
    url.setQuery(query.join(u'&'), QUrl::StrictMode);
    return url;
}

void TilloraRealtimeClient::openWebSocket(int gen)
{
    m_transport = Transport::WebSocket;
    auto *ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_ws = ws;
    QObject::connect(ws, &QWebSocket::textMessageReceived, this,
                     [this, gen](const QString &text) { onEnginePacket(gen, text); });
    // A refused TCP connection reports only the error; a refused upgrade may report both.
    QObject::connect(ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, gen, ws](QAbstractSocket::SocketError) { onTransportClosed(gen, ws->errorString()); });
    // When both signals arrive for one failure, the first raises m_gen through closeEngine(), or
    // opens the next transport, and the second is ignored as outdated.
    QObject::connect(ws, &QWebSocket::disconnected, this,
                     [this, gen, ws] { onTransportClosed(gen, ws->closeReason().isEmpty()
                                                                  ? QStringLiteral("websocket error")
                                                                  : ws->closeReason()); });
    ws->open(engineUrl(QStringLiteral("websocket")));
}

void TilloraRealtimeClient::openPolling(int gen)
{
    m_transport = Transport::Polling;
    m_sid.clear();
    if (!m_nam) {
        m_nam = new QNetworkAccessManager(this);
        // A redirected poll is a failed one: the query carries the session token.
        m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    poll(gen);
}

void TilloraRealtimeClient::poll(int gen)
{
    QNetworkRequest request(engineUrl(QStringLiteral("polling")));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_nam->get(request);
    m_pollGet = reply;
    QObject::connect(reply, &QNetworkReply::finished, this, [this, gen, reply] {
        reply->deleteLater();
        // closeEngine() raises m_gen before it aborts this reply, so the finished signal of that
        // abort ends here instead of counting as another loss.
        if (gen != m_gen)
            return;
        // The status is tested as well because a redirect that is not followed finishes without a
        // network error.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            onTransportClosed(gen, QStringLiteral("xhr poll error"));
            return;
        }
        onEnginePayload(gen, QString::fromUtf8(reply->readAll()));
        // The next poll starts only after this body is handled, and only if no packet or callback
        // in it closed the engine and the handshake is done.
        if (gen == m_gen && m_engineOpen)
            poll(gen);
    });
}

void TilloraRealtimeClient::flushPollingWrites(int gen)
{
    // One POST at a time keeps the packets in order. Those queued meanwhile travel together in the
    // next body, sent when the current one finishes.
    if (m_pollPost || m_pendingWrites.isEmpty() || m_sid.isEmpty())
        return;
    const QByteArray body = m_pendingWrites.join(kRecordSeparator).toUtf8();
    m_pendingWrites.clear();
    QNetworkRequest request(engineUrl(QStringLiteral("polling")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain;charset=UTF-8"));
    QNetworkReply *reply = m_nam->post(request, body);
    m_pollPost = reply;
    QObject::connect(reply, &QNetworkReply::finished, this, [this, gen, reply] {
        reply->deleteLater();
        if (gen != m_gen)
            return;
        // Cleared before the flush below, which would otherwise see a POST still under way and
        // send nothing.
        m_pollPost = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            onTransportClosed(gen, QStringLiteral("xhr post error"));
            return;
        }
        flushPollingWrites(gen);
    });
}

void TilloraRealtimeClient::sendEnginePacket(const QString &packet)
{
    if (m_transport == Transport::WebSocket) {
        if (m_ws)
            m_ws->sendTextMessage(packet);
    } else if (m_transport == Transport::Polling && m_nam) {
        // Queued even when a POST is running or the session id is not there yet;
        // flushPollingWrites() decides when it leaves.
        m_pendingWrites << packet;
        flushPollingWrites(m_gen);
    }
}

void TilloraRealtimeClient::onEnginePayload(int gen, const QString &payload)
{
    for (const QString &packet : payload.split(kRecordSeparator, Qt::SkipEmptyParts)) {
        // A packet can close the engine or start a new one through a callback; the rest of the
        // body belongs to the old session and is discarded.
        if (gen != m_gen)
            return;
        onEnginePacket(gen, packet);
    }
}

void TilloraRealtimeClient::onEnginePacket(int gen, const QString &packet)
{
    if (gen != m_gen || packet.isEmpty())
        return;
    const QChar type = packet.at(0);
    const QString data = packet.mid(1);
    if (type == u'0') {
        const Json open = parseJson(data.toUtf8());
        if (!open.is_object()) {
            onTransportClosed(gen, QStringLiteral("parse error"));
            return;
        }
        m_sid = textOf(open, "sid");
        // The server must ping within interval plus time-out; with the defaults the watchdog fires
        // after 45000 ms without a ping.
        const qint64 interval = open.value("pingInterval", 25000);
        const qint64 timeout = open.value("pingTimeout", 20000);
        m_pingWatchdog.setInterval(int(interval + timeout));
        // From here on a loss no longer falls back to the next transport but ends the attempt. The
        // client is not connected yet: that takes the server's answer to the "40" packet below.
        m_engineOpen = true;
        m_pingWatchdog.start();
        Json auth = Json::object();
        auth["branch"] = sstr(m_branchId);
        auth["device"] = sstr(m_device);
        auth["token"] = sstr(m_token);
        if (!m_deviceId.isEmpty())
            auth["deviceId"] = sstr(m_deviceId);
        sendEnginePacket(QStringLiteral("40") + qstr(auth.dump()));
    } else if (type == u'2') {
        // Only a ping restarts the watchdog; other packets do not extend it.
        m_pingWatchdog.start();
        sendEnginePacket(QStringLiteral("3"));
    } else if (type == u'1') {
        onTransportClosed(gen, QStringLiteral("transport close"));
    } else if (type == u'4') {
        onSocketIoPacket(gen, data);
    }
    // "3" (pong), "5" (upgrade) and "6" (noop) need nothing: this client neither probes nor upgrades.
}

void TilloraRealtimeClient::onSocketIoPacket(int gen, const QString &packet)
{
    if (packet.isEmpty())
        return;
    // The layout is type, optional namespace with a comma, optional digits, then JSON. In
    // 2/,17["x",{}] the type is 2, the namespace "/" ends at the comma, 17 is skipped and the data
    // starts at the bracket.
    const QChar type = packet.at(0);
    qsizetype i = 1;
    if (i < packet.size() && packet.at(i) == u'/') {
        const qsizetype comma = packet.indexOf(u',', i);
        const QString nsp = comma < 0 ? packet.mid(i) : packet.mid(i, comma - i);
        // Packets of other namespaces are ignored, as this client joins only the default one.
        if (nsp != QLatin1String("/"))
            return;
        i = comma < 0 ? packet.size() : comma + 1;
    }
    while (i < packet.size() && packet.at(i).isDigit())
        ++i; // acknowledgement id: the server asks for none we would answer
    QString decodeError;
    const Json data = i < packet.size() ? parseJson(packet.mid(i).toUtf8(), &decodeError) : Json();

    if (type == u'0') {
        m_connectTimer.stop();
        // The back-off starts over only here, so a server that completes the handshake and then
        // refuses the client still meets growing waits.
        m_backoffAttempts = 0;
        m_connected = true;
        if (m_onConnection)
            m_onConnection(true);
        // The callback may have called disconnect() or connect(); the resume request must not go
        // out on an engine that replaced this one.
        if (gen != m_gen || !m_connected)
            return;
        // The guard outlives the engine, so after a loss the server learns the last accepted
        // event. Before the first accepted event carrying an id there is no cursor and nothing is
        // sent.
        if (const auto cursor = m_guard.lastEventId())
            emitEvent(QStringLiteral("realtime:resume"), Json{{"after", sstr(*cursor)}});
    } else if (type == u'2') {
        if (!decodeError.isEmpty()) {
            qWarning().noquote() << "Realtime event dropped:" << decodeError;
            return;
        }
        if (!data.is_array() || data.empty() || !data[0].is_string())
            return;
        // Only the first argument is passed on; an event without one gets a null payload, which
        // the guard lets through.
        onEvent(qstr(data[0].get<std::string>()), data.size() > 1 ? data[1] : Json());
    } else if (type == u'1') {
        // The server ended this socket: a loss like any other, retried with the back-off.
        const bool was = m_connected;
        closeEngine(false);
        m_connectTimer.stop();
        m_connected = false;
        // Read after closeEngine(), so a difference later can only come from the callback having
        // closed or reopened the connection.
        const int after = m_gen;
        if (was && m_onConnection)
            m_onConnection(false);
        if (after != m_gen || !m_active)
            return;
        scheduleReconnect();
    } else if (type == u'4') {
        // Refused by the server (for instance the token): reported once for this attempt, and tried
        // again with the back-off, as any failed attempt.
        closeEngine(false);
        m_connectTimer.stop();
        m_connected = false;
        const int after = m_gen;
        if (m_onEvent)
            m_onEvent(QStringLiteral("connect_error"),
                      decodeError.isEmpty() ? data : Json{{"message", sstr(decodeError)}});
        if (after != m_gen || !m_active)
            return;
        scheduleReconnect();
    }
}

void TilloraRealtimeClient::onEvent(const QString &name, const Json &payload)
{
    if (!m_onEvent)
        return;
    // The two control events skip both the subscription list and the guard. For the others the
    // subscription is tested first, so an unsubscribed event changes neither the stored versions
    // nor the cursor.
    if (name == QLatin1String("realtime:resync_required")) {
        // Reset before the callback runs, so events that follow are not measured against the
        // versions from before the resync.
        m_guard.reset();
        m_onEvent(name, payload);
    } else if (name == QLatin1String("realtime:resume_complete")) {
        m_onEvent(name, payload);
    } else if (m_events.contains(name) && m_guard.accept(payload)) {
        m_onEvent(name, payload);
    }
}

void TilloraRealtimeClient::onTransportClosed(int gen, const QString &reason)
{
    if (gen != m_gen || !m_active)
        return;
    // With websocket and polling listed, a websocket that fails before its handshake leads to
    // polling without any report; a failure of polling, the last entry, is reported. The test must
    // precede closeEngine(), which clears m_engineOpen.
    if (!m_engineOpen && m_transportIndex + 1 < options.transports.size()) {
        closeEngine(false);
        openTransport(m_transportIndex + 1);
        return;
    }
    // Decides the report: a lost connection gives onConnection(false), while an attempt that never
    // connected gives "connect_error".
    const bool wasConnected = m_connected;
    closeEngine(false);
    m_connected = false;
    if (wasConnected) {
        m_connectTimer.stop();
        const int after = m_gen;
        if (m_onConnection)
            m_onConnection(false);
        if (after != m_gen || !m_active)
            return;
    } else {
        m_connectTimer.stop();
        const int after = m_gen;
        if (m_onEvent)
            m_onEvent(QStringLiteral("connect_error"), Json{{"message", sstr(reason)}});
        if (after != m_gen || !m_active)
            return;
    }
    scheduleReconnect();
}

void TilloraRealtimeClient::onConnectTimeout()
{
    if (!m_active || m_connected)
        return;
    // A time-out ends the whole attempt without trying the remaining transports; the next attempt
    // begins with the first one again.
    closeEngine(false);
    const int after = m_gen;
    if (m_onEvent)
        m_onEvent(QStringLiteral("connect_error"), Json{{"message", "timeout"}});
    if (after != m_gen || !m_active)
        return;
    scheduleReconnect();
}

void TilloraRealtimeClient::scheduleReconnect()
{
    // At the limit nothing more is scheduled, yet m_active stays true; a new connect() sets the
    // count back to zero.
    if (!options.reconnection || m_backoffAttempts >= options.reconnectionAttempts)
        return;
    // Raised before the delay is computed, so the first retry counts as attempt 1 and waits the
    // plain base, give or take the random share.
    ++m_backoffAttempts;
    const double r = options.random ? options.random() : QRandomGenerator::global()->generateDouble();
    m_reconnectTimer.start(int(realtimeReconnectDelay(options, m_backoffAttempts, r)));
}

void TilloraRealtimeClient::closeEngine(bool polite)
{
    // Comes first because abort() below can emit finished at once, and those handlers must already
    // see a newer number.
    ++m_gen;
    m_pingWatchdog.stop();
    const bool wasPolling = m_transport == Transport::Polling;
    if (m_ws) {
        QWebSocket *ws = m_ws;
        m_ws = nullptr;
        // Cuts the handlers off before closing, so ending the socket here is not reported as a
        // loss.
        ws->disconnect(this);
        if (polite)
            ws->close();
        else
            ws->abort();
        // Deferred because this can run inside one of the socket's own signals.
        ws->deleteLater();
    }
    if (m_pollGet) {
        QNetworkReply *get = m_pollGet;
        m_pollGet = nullptr;
        get->abort();
    }
    // Needs the session id and the queue, so it must stay ahead of the clearing at the end.
    if (m_transport == Transport::Polling && m_nam && m_engineOpen && polite && !m_sid.isEmpty()) {
        // Tells the server now instead of letting it wait for the ping time-out. What was still
        // queued goes first, so "41" reaches it before the close.
        m_pendingWrites << QStringLiteral("1");
        QNetworkRequest request(engineUrl(QStringLiteral("polling")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain;charset=UTF-8"));
        QNetworkReply *bye = m_nam->post(request, m_pendingWrites.join(kRecordSeparator).toUtf8());
        QObject::connect(bye, &QNetworkReply::finished, bye, &QObject::deleteLater);
    }
    if (m_pollPost) {
        // A polite close lets queued writes finish; otherwise (a ping time-out, a failed request)
        // nothing is left waiting on a peer that may never answer.
        QNetworkReply *post = m_pollPost;
        m_pollPost = nullptr;
        // The old handler also deleted the reply; with it removed, the deletion is connected anew,
        // and before abort(), which can finish the reply at once.
        post->disconnect(this);
        QObject::connect(post, &QNetworkReply::finished, post, &QObject::deleteLater);
        if (!polite)
            post->abort();
    }
    if (wasPolling && !polite && m_nam) {
        // A dead path can leave its connections open: the next attempt opens new ones instead of
        // waiting behind a pooled one until the connection time-out. What it still held was aborted.
        m_nam->deleteLater();
        m_nam = nullptr;
    }
    m_pendingWrites.clear();
    m_transport = Transport::None;
    m_engineOpen = false;
    m_sid.clear();
}
