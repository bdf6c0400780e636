// ctest-label: integration
// The real-time client against the sandbox's real socket.io 4 server: handshake, refusal, events
// through the guard, resume, heartbeats, restarts and the long-polling fallback.
#include "realtime_client.h"
#include "support/sandbox.h"
#include "tst_realtime_server.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest/QTest>

#include <map>
#include <memory>
#include <vector>

#define JCOMPARE(a, b) QVERIFY2((a) == (b), ((a).dump() + " != " + (b).dump()).c_str())

namespace {

QString js(const Json &j) { return QString::fromStdString(j.get<std::string>()); }

// What the callbacks of one client saw.
struct Recorder
{
    QList<bool> connections;
    QList<QPair<QString, Json>> events;
    QList<qint64> errorTimes;
    QElapsedTimer clock;

    Recorder() { clock.start(); }

    TilloraRealtimeClient::ConnectionCallback onConnection()
    {
        return [this](bool c) { connections << c; };
    }
    TilloraRealtimeClient::EventCallback onEvent()
    {
        return [this](const QString &name, const Json &payload) {
            events.append({name, payload});
            if (name == QLatin1String("connect_error"))
                errorTimes << clock.elapsed();
        };
    }
    QStringList names(const QString &only = {}) const
    {
        QStringList out;
        for (const auto &e : events)
            if (only.isEmpty() || e.first == only)
                out << e.first;
        return out;
    }
    QList<Json> payloads(const QString &name) const
    {
        QList<Json> out;
        for (const auto &e : events)
            if (e.first == name)
                out << e.second;
        return out;
    }
    int count(const QString &name) const { return int(payloads(name).size()); }
};

const QStringList kEvents{QStringLiteral("order:new"), QStringLiteral("kds:alert"), QStringLiteral("ping:test")};

void open(TilloraRealtimeClient &client, Recorder &rec, const QString &server, const QString &branch = "sala",
          const QString &token = "tok")
{
    client.connect(branch, QStringLiteral("pos"), kEvents, rec.onConnection(), rec.onEvent(), token, server);
}

QString str(const Json &j, const char *key) { return j.contains(key) ? js(j.at(key)) : QString(); }

// A loopback relay in front of a server. `freeze` stops it forwarding on the connections it holds
// (they stay open, silent both ways) while new connections still go through: a dead network path
// with a live server behind it.
class FreezingRelay
{
public:
    bool listen(int targetPort)
    {
        m_target = quint16(targetPort);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    void freeze()
    {
        for (const auto &link : m_links)
            link->frozen = true;
    }
    int accepted() const { return int(m_links.size()); }

private:
    struct Link
    {
        QTcpSocket *client = nullptr;
        QTcpSocket *upstream = nullptr;
        QByteArray early; // from the client before the upstream connected
        bool frozen = false;
    };

    void accept()
    {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            auto link = std::make_shared<Link>();
            link->client = client;
            link->upstream = new QTcpSocket(client);
            m_links.push_back(link);
            Link *l = link.get();
            QObject::connect(client, &QTcpSocket::readyRead, client, [l] {
                if (l->frozen)
                    return;
                if (l->upstream->state() == QAbstractSocket::ConnectedState)
                    l->upstream->write(l->client->readAll());
                else
                    l->early += l->client->readAll();
            });
            QObject::connect(l->upstream, &QTcpSocket::connected, client, [l] {
                l->upstream->write(l->early);
                l->early.clear();
            });
            QObject::connect(l->upstream, &QTcpSocket::readyRead, client, [l] {
                if (!l->frozen)
                    l->client->write(l->upstream->readAll());
            });
            QObject::connect(client, &QTcpSocket::disconnected, client, [l] {
                if (!l->frozen)
                    l->upstream->disconnectFromHost();
            });
            QObject::connect(l->upstream, &QTcpSocket::disconnected, client, [l] {
                if (!l->frozen)
                    l->client->disconnectFromHost();
            });
            l->upstream->connectToHost(QHostAddress::LocalHost, m_target);
        }
    }

    // The links outlive the server: its sockets, deleted with it, still signal their lambdas.
    std::vector<std::shared_ptr<Link>> m_links;
    QTcpServer m_server;
    quint16 m_target = 0;
};

} // namespace

class TestRealtimeClient : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void handshakeSendsQueryAndAuth_data();
    void handshakeSendsQueryAndAuth();
    void rejectedByServerIsReportedOnceAndRetried();
    void eventsPassTheGuard();
    void deeplyNestedEventIsDropped();
    void serverEndedSocketIsReconnectedAndResumes();
    void connectAgainKeepsOneSocketAndResumes();
    void connectionTimeoutThenRetry();
    void pingsAnsweredAndSilentServerDetected();
    void frozenPeerNoticedOnEitherTransport_data();
    void frozenPeerNoticedOnEitherTransport();
    void pollingReconnectsPastAFrozenPath();
    void serverRestartReconnectsWithBackoffAndResyncs();
    void pollingWhenWebSocketRefused();

private:
    // Servers with short heartbeats that the cases freeze and thaw: one per transport set, started by the
    // first case that needs it and cleared before each case (a start costs more than the case's checks).
    OwnSandbox &heartbeatServer(const QString &transports);
    std::map<QString, std::unique_ptr<OwnSandbox>> m_heartbeatServers;
};

OwnSandbox &TestRealtimeClient::heartbeatServer(const QString &transports)
{
    std::unique_ptr<OwnSandbox> &server = m_heartbeatServers[transports];
    if (!server) {
        server = std::make_unique<OwnSandbox>();
        if (!server->start({"--transports", transports, "--ping-interval", "200", "--ping-timeout", "300"}))
            qFatal("the heartbeat server over %s did not start", qPrintable(transports));
    }
    return *server;
}

void TestRealtimeClient::init()
{
    sandbox::reset();
    for (const QString &token : kRealtimeTestTokens)
        sandbox::request("POST", "/__sandbox/sessions", realtimeTestSession(token));
    sandbox::request("POST", "/__sandbox/sockets/disconnect", Json::object());
    for (auto &[transports, server] : m_heartbeatServers) {
        server->reset();
        server->control("POST", QStringLiteral("/__sandbox/sockets/disconnect"), Json::object());
        QCOMPARE(server->sockets().size(), size_t(0));
    }
    TilloraRealtimeClient::deviceIdReader = nullptr;
}

void TestRealtimeClient::cleanup()
{
    TilloraRealtimeClient::deviceIdReader = nullptr;
    sandbox::request("POST", "/__sandbox/socket-config", Json{{"reject", nullptr}, {"silent", false}});
    // A case that failed while its server was frozen leaves it running for the next.
    for (auto &[transports, server] : m_heartbeatServers)
        server->thaw();
}

void TestRealtimeClient::cleanupTestCase() { m_heartbeatServers.clear(); }

void TestRealtimeClient::handshakeSendsQueryAndAuth_data()
{
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<bool>("readerThrows");
    QTest::newRow("with device identity") << "dev_k3x9" << false;
    QTest::newRow("empty identity left out") << "" << false;
    QTest::newRow("failing reader left out") << "dev_x" << true;
}

void TestRealtimeClient::handshakeSendsQueryAndAuth()
{
    QFETCH(QString, deviceId);
    QFETCH(bool, readerThrows);
    TilloraRealtimeClient::deviceIdReader = [deviceId, readerThrows]() -> QString {
        if (readerThrows)
            throw std::runtime_error("no identity");
        return deviceId;
    };
    TilloraRealtimeClient client;
    Recorder rec;
    // "+", "&" and "=" must survive the query string.
    const QString token = QStringLiteral("ey+J/hb=&x y");
    open(client, rec, sandbox::baseUrl(), QStringLiteral("sala"), token);
    QTRY_COMPARE_WITH_TIMEOUT(rec.connections, QList<bool>{true}, 5000);
    QVERIFY(client.connected());
    QCOMPARE(client.transportName(), QStringLiteral("websocket"));

    const Json sockets = sandbox::request("GET", "/__sandbox/sockets").json;
    QCOMPARE(sockets.size(), size_t(1));
    const Json s = sockets[0];
    QCOMPARE(js(s["transport"]), QStringLiteral("websocket"));
    const bool withId = !deviceId.isEmpty() && !readerThrows;
    for (const char *part : {"query", "auth"}) {
        const Json &params = s[part];
        QCOMPARE(str(params, "branch"), QStringLiteral("sala"));
        QCOMPARE(str(params, "device"), QStringLiteral("pos"));
        QCOMPARE(str(params, "token"), token);
        QCOMPARE(params.contains("deviceId"), withId);
        if (withId)
            QCOMPARE(str(params, "deviceId"), deviceId);
    }
    // No cursor yet: the first connection of a new client does not resume.
    QTest::qWait(200);
    QCOMPARE(rec.count("realtime:resync_required") + rec.count("realtime:resume_complete"), 0);
}

// A refusal (the server's middleware says no) is one failed attempt: reported once, then tried
// again with the back-off until the server accepts.
void TestRealtimeClient::rejectedByServerIsReportedOnceAndRetried()
{
    sandbox::request("POST", "/__sandbox/socket-config", Json{{"reject", "invalid token"}});
    TilloraRealtimeClient client;
    client.options.random = [] { return 0.0; }; // delays exactly 100, 200, 400, 400 ms
    client.options.reconnectionDelay = std::chrono::milliseconds(100);
    client.options.reconnectionDelayMax = std::chrono::milliseconds(400);
    Recorder rec;
    open(client, rec, sandbox::baseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(rec.count("connect_error") >= 4, 5000);
    for (const Json &error : rec.payloads("connect_error"))
        QCOMPARE(str(error, "message"), QStringLiteral("invalid token"));
    const QList<qint64> expected{100, 200, 400};
    for (int i = 0; i < expected.size(); ++i) {
        const qint64 gap = rec.errorTimes[i + 1] - rec.errorTimes[i];
        // A gap also holds the refused attempt itself, which a loaded machine stretches: the floor is the
        // back-off (its coarse timer may fire up to 5 % early), the ceiling only catches a client that
        // waits for its connection time-out instead.
        QVERIFY2(gap >= expected[i] * 95 / 100 && gap < expected[i] + 1500, qPrintable(QString::number(gap)));
    }
    QVERIFY(rec.connections.isEmpty());
    QVERIFY(!client.connected());
    QVERIFY(client.hasSocket());

    sandbox::request("POST", "/__sandbox/socket-config", Json{{"reject", nullptr}});
    QTRY_COMPARE_WITH_TIMEOUT(rec.connections, QList<bool>{true}, 3000);
    QVERIFY(client.connected());
    QCOMPARE(sandbox::request("GET", "/__sandbox/sockets").json.size(), size_t(1));
}

void TestRealtimeClient::eventsPassTheGuard()
{
    TilloraRealtimeClient client;
    Recorder rec;
    open(client, rec, sandbox::baseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(client.connected(), 5000);

    auto emitRt = [](const char *event, Json rt) {
        sandbox::emitEvent({{"event", event}, {"payload", {{"n", 1}}}, {"rt", rt}});
    };
    emitRt("order:new", {{"event_id", "e1"}, {"version", 5}});
    emitRt("order:new", {{"event_id", "e1"}, {"version", 6}});           // repeated id
    emitRt("order:new", {{"event_id", "e2"}, {"version", 4}});           // older
    emitRt("order:new", {{"event_id", "e3"}, {"version", 5}});           // not newer
    emitRt("kds:alert", {{"event_id", "e4"}, {"version", 1}});           // other entity
    emitRt("order:updated", {{"event_id", "e5"}, {"version", 9}});       // not subscribed
    sandbox::emitEvent({{"event", "order:new"}, {"payload", {{"n", 2}}}, {"rt", false}}); // no envelope
    sandbox::emitEvent({{"event", "ping:test"}, {"payload", "text"}});
    emitRt("order:new", {{"event_id", "e6"}, {"version", "6"}});         // newer, as text

    QTRY_COMPARE_WITH_TIMEOUT(rec.names().size(), 5, 5000);
    QTest::qWait(200);
    QCOMPARE(rec.names(), (QStringList{"order:new", "kds:alert", "order:new", "ping:test", "order:new"}));
    QCOMPARE(js(rec.events[0].second["_rt"]["event_id"]), QStringLiteral("e1"));
    JCOMPARE(rec.events[0].second["_rt"]["branch_id"], Json(""));
    JCOMPARE(rec.events[2].second, (Json{{"n", 2}}));
    JCOMPARE(rec.events[3].second, Json("text"));
    QCOMPARE(client.guard().lastEventId(), QStringLiteral("e6"));
}

// Payloads nested deeper than the client takes are dropped before they become values; the
// connection and the next events go on.
void TestRealtimeClient::deeplyNestedEventIsDropped()
{
    TilloraRealtimeClient client;
    Recorder rec;
    open(client, rec, sandbox::baseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(client.connected(), 5000);
    Json deep = Json::array();
    for (int i = 0; i < 1000; ++i)
        deep = Json::array({deep});
    QTest::ignoreMessage(QtWarningMsg, "Realtime event dropped: JSON nested deeper than 256 levels");
    sandbox::emitEvent({{"event", "order:new"}, {"payload", {{"deep", deep}}}, {"rt", false}});
    sandbox::emitEvent({{"event", "order:new"}, {"payload", {{"n", 2}}}, {"rt", false}});
    QTRY_COMPARE_WITH_TIMEOUT(rec.count("order:new"), 1, 5000);
    JCOMPARE(rec.payloads("order:new").first(), (Json{{"n", 2}}));
    QCOMPARE(rec.connections, QList<bool>{true});
}

// The server ending the socket is a loss like any other: reported, then reconnected with the
// back-off, resuming after the last accepted event.
void TestRealtimeClient::serverEndedSocketIsReconnectedAndResumes()
{
    TilloraRealtimeClient client;
    client.options.random = [] { return 0.0; };
    client.options.reconnectionDelay = std::chrono::milliseconds(50);
    Recorder rec;
    open(client, rec, sandbox::baseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(client.connected(), 5000);
    const QString id = js(sandbox::emitEvent({{"event", "order:new"}, {"payload", {{"n", 1}}}})["event_id"]);
    QTRY_COMPARE_WITH_TIMEOUT(rec.count("order:new"), 1, 5000);

    sandbox::request("POST", "/__sandbox/sockets/disconnect", Json::object());
    QTRY_COMPARE_WITH_TIMEOUT(rec.connections, (QList<bool>{true, false, true}), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(rec.count("realtime:resume_complete"), 1, 5000);
    QCOMPARE(str(rec.payloads("realtime:resume_complete").first(), "after"), id);
    QCOMPARE(rec.count("connect_error"), 0);
    QCOMPARE(sandbox::request("GET", "/__sandbox/sockets").json.size(), size_t(1));
}

void TestRealtimeClient::connectAgainKeepsOneSocketAndResumes()
{
    TilloraRealtimeClient client;
    Recorder rec;
    open(client, rec, sandbox::baseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(client.connected(), 5000);
    const QString first = js(sandbox::emitEvent({{"event", "order:new"}, {"payload", {{"n", 1}}}})["event_id"]);
    QTRY_COMPARE_WITH_TIMEOUT(rec.count("order:new"), 1, 5000);

    // Missed while away: only on the resume.
    client.disconnect();
    QTRY_COMPARE_WITH_TIMEOUT(sandbox::request("GET", "/__sandbox/sockets").json.size(), size_t(0), 5000);
    sandbox::emitEvent({{"event", "order:new"}, {"payload", {{"n", 2}}}});
    sandbox::emitEvent({{"event", "kds:alert"}, {"payload", {{"n", 3}}}});

    open(client, rec, sandbox::baseUrl());
    QTRY_COMPARE_WITH_TIMEOUT(rec.count("realtime:resume_complete"), 1, 5000);
    const Json done = rec.payloads("realtime:resume_complete").first();
    QCOMPARE(str(done, "after"), first);
    JCOMPARE(done["replayed"], Json(2));
    QCOMPARE(rec.names().filter(QRegularExpression("^(order|kds)")),
             (QStringList{"order:new", "order:new", "kds:alert"}));
    JCOMPARE(rec.payloads("order:new").last()["n"], Json(2));

    // Connecting while connected replaces the socket and still resumes from the cursor.
    open(client, rec, sandbox::baseUrl());
    QTRY_COMPARE_WITH_TIMEOUT(rec.count("realtime:resume_complete"), 2, 5000);
    JCOMPARE(rec.payloads("realtime:resume_complete").last()["replayed"], Json(0));
    QCOMPARE(sandbox::request("GET", "/__sandbox/sockets").json.size(), size_t(1));
    QCOMPARE(rec.count("order:new") + rec.count("kds:alert"), 3);

    // Without a cursor the next connection does not resume.
    client.resetResumeCursor();
    open(client, rec, sandbox::baseUrl());
    QTRY_COMPARE_WITH_TIMEOUT(rec.connections.size(), 4, 5000);
    QTest::qWait(300);
    QCOMPARE(rec.count("realtime:resume_complete"), 2);

    client.disconnect();
    QVERIFY(!client.connected());
    QTRY_COMPARE_WITH_TIMEOUT(sandbox::request("GET", "/__sandbox/sockets").json.size(), size_t(0), 5000);
    QCOMPARE(rec.connections, (QList<bool>{true, true, true, true})); // asked-for ends are not reported
}

void TestRealtimeClient::connectionTimeoutThenRetry()
{
    sandbox::request("POST", "/__sandbox/socket-config", Json{{"silent", true}});
    TilloraRealtimeClient client;
    client.options.timeout = std::chrono::milliseconds(400);
    client.options.reconnectionDelay = std::chrono::milliseconds(100);
    client.options.reconnectionDelayMax = std::chrono::milliseconds(200);
    Recorder rec;
    open(client, rec, sandbox::baseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(rec.count("connect_error") >= 1, 3000);
    QCOMPARE(str(rec.payloads("connect_error").first(), "message"), QStringLiteral("timeout"));
    QVERIFY(rec.errorTimes.first() >= 350);
    QVERIFY(rec.connections.isEmpty());

    sandbox::request("POST", "/__sandbox/socket-config", Json{{"silent", false}});
    QTRY_COMPARE_WITH_TIMEOUT(rec.connections, QList<bool>{true}, 5000);
}

void TestRealtimeClient::pingsAnsweredAndSilentServerDetected()
{
    OwnSandbox &server = heartbeatServer(QStringLiteral("websocket"));
    TilloraRealtimeClient client;
    client.options.reconnectionDelay = std::chrono::milliseconds(100);
    Recorder rec;
    open(client, rec, server.baseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(client.connected(), 5000);
    const Json before = server.sockets();

    // Several heartbeats: a client that did not answer would be dropped after 500 ms.
    QTest::qWait(1500);
    QCOMPARE(rec.connections, QList<bool>{true});
    JCOMPARE(server.sockets()[0]["id"], before[0]["id"]);

    // A frozen server sends no pings; the client notices after interval + timeout.
    QElapsedTimer silent;
    silent.start();
    server.freeze();
    QTRY_COMPARE_WITH_TIMEOUT(rec.connections, (QList<bool>{true, false}), 3000);
    QVERIFY2(silent.elapsed() >= 300, qPrintable(QString::number(silent.elapsed())));
    server.thaw();
    QTRY_COMPARE_WITH_TIMEOUT(rec.connections, (QList<bool>{true, false, true}), 5000);
}

void TestRealtimeClient::frozenPeerNoticedOnEitherTransport_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("websocket") << "websocket";
    QTest::newRow("polling") << "polling";
}

// A peer that stops without closing is noticed after ping interval + ping timeout on either
// transport; over polling the requests left waiting on it are dropped with it.
void TestRealtimeClient::frozenPeerNoticedOnEitherTransport()
{
    QFETCH(QString, transport);
    OwnSandbox &server = heartbeatServer(transport);
    TilloraRealtimeClient client;
    client.options.reconnectionDelay = std::chrono::milliseconds(100);
    Recorder rec;
    open(client, rec, server.baseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(client.connected(), 5000);
    QCOMPARE(client.transportName(), transport);
    QElapsedTimer silent;
    silent.start();
    server.freeze();
    QTRY_COMPARE_WITH_TIMEOUT(rec.connections, (QList<bool>{true, false}), 10000);
    const qint64 noticed = silent.elapsed();
    server.thaw();
    // At most interval + timeout after the last ping, which came at most one interval before.
    QVERIFY2(noticed >= 300 && noticed < 1200, qPrintable(QString::number(noticed)));
    QTRY_COMPARE_WITH_TIMEOUT(rec.connections, (QList<bool>{true, false, true}), 5000);
}

// The path dies while the server lives on. Over polling, the client notices by the ping and comes
// back within its back-off over new connections; the connections left open on the dead path would
// hold its handshake until the 20 s connection time-out.
void TestRealtimeClient::pollingReconnectsPastAFrozenPath()
{
    OwnSandbox &server = heartbeatServer(QStringLiteral("polling"));
    FreezingRelay relay;
    QVERIFY(relay.listen(server.port()));
    TilloraRealtimeClient client;
    client.options.random = [] { return 0.0; }; // the first delay exactly 100 ms
    client.options.reconnectionDelay = std::chrono::milliseconds(100);
    Recorder rec;
    open(client, rec, relay.baseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(client.connected(), 5000);
    QCOMPARE(client.transportName(), QStringLiteral("polling"));
    const int before = relay.accepted();

    relay.freeze();
    QTRY_COMPARE_WITH_TIMEOUT(rec.connections, (QList<bool>{true, false}), 5000);
    const qint64 lostAt = rec.clock.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(rec.connections, (QList<bool>{true, false, true}), 5000);
    const qint64 back = rec.clock.elapsed() - lostAt;
    QVERIFY2(back >= 90 && back < 2000, qPrintable(QString::number(back)));
    QCOMPARE(rec.count("connect_error"), 0);
    QVERIFY(relay.accepted() > before);

    // The new session carries events.
    server.emitEvent({{"event", "order:new"}, {"payload", {{"n", 1}}}});
    QTRY_COMPARE_WITH_TIMEOUT(rec.count("order:new"), 1, 5000);
}

void TestRealtimeClient::serverRestartReconnectsWithBackoffAndResyncs()
{
    OwnSandbox server;
    QVERIFY(server.start());
    TilloraRealtimeClient client;
    client.options.random = [] { return 0.0; }; // delays exactly 200, 400, 800 ms
    client.options.reconnectionDelay = std::chrono::milliseconds(200);
    Recorder rec;
    open(client, rec, server.baseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(client.connected(), 5000);
    const QString id = js(server.emitEvent({{"event", "order:new"}, {"payload", {{"n", 1}}}})["event_id"]);
    QTRY_COMPARE_WITH_TIMEOUT(rec.count("order:new"), 1, 5000);

    server.kill();
    const qint64 killedAt = rec.clock.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(rec.connections, (QList<bool>{true, false}), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(rec.errorTimes.size(), 2, 3000);
    QVERIFY(server.restart());
    QTRY_COMPARE_WITH_TIMEOUT(rec.connections, (QList<bool>{true, false, true}), 5000);

    // Failed attempts at about 200 and 200 + 400 ms after the loss, then the next one 800 ms later.
    QVERIFY2(rec.errorTimes[0] - killedAt >= 175, qPrintable(QString::number(rec.errorTimes[0] - killedAt)));
    const qint64 gap = rec.errorTimes[1] - rec.errorTimes[0];
    QVERIFY2(gap >= 375 && gap < 1100, qPrintable(QString::number(gap)));

    // The restarted server has no history: it asks for a full resync after our cursor.
    QTRY_COMPARE_WITH_TIMEOUT(rec.count("realtime:resync_required"), 1, 5000);
    QCOMPARE(str(rec.payloads("realtime:resync_required").first(), "after"), id);
    QCOMPARE(client.guard().lastEventId(), std::nullopt);
    // Its ids start again; the forgotten id is delivered again.
    QCOMPARE(js(server.emitEvent({{"event", "order:new"}, {"payload", {{"n", 2}}}})["event_id"]), id);
    QTRY_COMPARE_WITH_TIMEOUT(rec.count("order:new"), 2, 5000);
}

void TestRealtimeClient::pollingWhenWebSocketRefused()
{
    OwnSandbox &server = heartbeatServer(QStringLiteral("polling"));
    TilloraRealtimeClient client;
    Recorder rec;
    open(client, rec, server.baseUrl());
    QTRY_COMPARE_WITH_TIMEOUT(rec.connections, QList<bool>{true}, 5000);
    QCOMPARE(rec.count("connect_error"), 0);
    QCOMPARE(client.transportName(), QStringLiteral("polling"));
    const Json sockets = server.sockets();
    QCOMPARE(js(sockets[0]["transport"]), QStringLiteral("polling"));
    QCOMPARE(str(sockets[0]["auth"], "token"), QStringLiteral("tok"));

    // Pongs go up by POST: still the same socket after several heartbeats.
    QTest::qWait(1200);
    JCOMPARE(server.sockets()[0]["id"], sockets[0]["id"]);
    QCOMPARE(rec.connections, QList<bool>{true});

    server.emitEvent({{"event", "order:new"}, {"payload", {{"n", 1}}}});
    server.emitEvent({{"event", "order:new"}, {"payload", {{"n", 2}}}});
    QTRY_COMPARE_WITH_TIMEOUT(rec.count("order:new"), 2, 5000);

    // The resume on a second connection goes up over polling too.
    open(client, rec, server.baseUrl());
    QTRY_COMPARE_WITH_TIMEOUT(rec.count("realtime:resume_complete"), 1, 5000);

    client.disconnect();
    QTRY_COMPARE_WITH_TIMEOUT(server.sockets().size(), size_t(0), 3000);
}

QTEST_GUILESS_MAIN(TestRealtimeClient)
#include "tst_realtime_client.moc"
