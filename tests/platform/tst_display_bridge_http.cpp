// The customer display's loopback bridge on a real server: who may talk to it (the token, no web
// page, JSON only), the size cap read before the body, what an /update does to the content, /close,
// and the main process's client.
#include "platform/display_bridge_http.h"
#include "providers/customer_display_bridge.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QByteArray kBridgeToken = "0123456789abcdef-test-token";

// Sends `request` as it is (in pieces, the event loop turning in between) and reads the status of the
// answer; -1 when none came within 5 s.
int exchangeRaw(quint16 port, const QList<QByteArray> &pieces)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QEventLoop loop;
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        answer += socket.readAll();
        if (answer.contains("\r\n\r\n"))
            loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    for (const QByteArray &piece : pieces) {
        socket.write(piece);
        QCoreApplication::processEvents();
    }
    if (!answer.contains("\r\n\r\n"))
        loop.exec();
    answer += socket.readAll();
    const QList<QByteArray> status = answer.left(answer.indexOf("\r\n")).split(' ');
    return status.size() >= 2 ? status.at(1).toInt() : -1;
}

// A request signed with `token` (none: unsigned) for its path without the query.
QByteArray bridgeRequest(const QByteArray &method, const QByteArray &path, const QByteArray &body,
                         const QByteArray &extraHeaders = {}, bool withToken = true, bool withJsonType = true,
                         const QByteArray &token = kBridgeToken)
{
    QByteArray r = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (withToken)
        r += DisplayBridge::signedHeaders(token, method, path.split('?').value(0), DisplayBridge::newToken(), body);
    if (withJsonType)
        r += "Content-Type: application/json\r\n";
    r += extraHeaders;
    r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return r;
}

// The head of a signed request whose body is `body` (which is not sent with it).
QByteArray signedHead(const QByteArray &body, const QByteArray &lengthOrEncoding)
{
    return "POST /update HTTP/1.1\r\n" + DisplayBridge::signedHeaders(kBridgeToken, "POST", "/update", DisplayBridge::newToken(), body)
           + "Content-Type: application/json\r\n" + lengthOrEncoding + "\r\n";
}

const QByteArray kOrderBody = R"({"data":{"mode":"order","items":[{"name":"Cà phê","qty":2,"unitPrice":30000,"lineTotal":70000}],"total":70000},"ads":{"images":["http://ads.example/a.png"],"secondsPerImage":8}})";

// A server whose updates land in a holder of its own.
struct BridgeRig
{
    CustomerDisplayBridge holder;
    DisplayBridgeServer server{kBridgeToken, [this](const QByteArray &body) { holder.applyUpdate(body); }};
    BridgeRig() { server.listen(0); }
    quint16 port() const { return server.port(); }
    int send(const QByteArray &request) { return exchangeRaw(port(), {request}); }
};

} // namespace

class TestDisplayBridgeHttp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersByRule_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray empty;
        QTest::newRow("health") << bridgeRequest("POST", "/health", empty) << 200;
        QTest::newRow("health with a query") << bridgeRequest("POST", "/health?from=test", empty) << 200;
        QTest::newRow("health without a content type") << bridgeRequest("POST", "/health", empty, {}, true, false) << 200;
        QTest::newRow("GET health") << bridgeRequest("GET", "/health", empty) << 405;
        QTest::newRow("unknown path") << bridgeRequest("POST", "/status", empty) << 404;
        QTest::newRow("unsigned") << bridgeRequest("POST", "/health", empty, {}, false) << 403;
        QTest::newRow("signed with another token")
            << bridgeRequest("POST", "/update", "{}", {}, true, true, "0123456789abcdef-test-tokeN") << 403;
        // The old way: the token itself in a header proves nothing.
        QTest::newRow("the token sent as it is")
            << bridgeRequest("POST", "/health", empty, "X-Tillora-Display-Token: " + kBridgeToken + "\r\n", false) << 403;
        QTest::newRow("signed for another path")
            << bridgeRequest("POST", "/update", "{}").replace("POST /update", "POST /close") << 403;
        QTest::newRow("signed for another body") << bridgeRequest("POST", "/update", "{}").replace("\r\n\r\n{}", "\r\n\r\n[]")
                                                 << 403;
        QTest::newRow("unsigned, GET") << bridgeRequest("GET", "/update", empty, {}, false) << 403;
        // A page in a local browser: a text/plain POST needs no preflight, and it says where it is from.
        QTest::newRow("from a web page") << bridgeRequest("POST", "/update", "{}", "Origin: http://evil.example\r\n") << 403;
        QTest::newRow("text/plain update") << bridgeRequest("POST", "/update", "{}", {}, true, false).replace(
            "Content-Length", "Content-Type: text/plain\r\nContent-Length") << 415;
        QTest::newRow("update without a content type") << bridgeRequest("POST", "/update", "{}", {}, true, false) << 415;
        QTest::newRow("json with a charset") << bridgeRequest("POST", "/update", "{}", {}, true, false).replace(
            "Content-Length", "Content-Type: Application/JSON; charset=utf-8\r\nContent-Length") << 200;
        QTest::newRow("length and chunked together")
            << bridgeRequest("POST", "/update", "{}", "Transfer-Encoding: chunked\r\n") << 400;
        QTest::newRow("two signatures") << bridgeRequest("POST", "/health", empty, "X-Tillora-Display-Auth: x\r\n") << 400;
        QTest::newRow("length not a number")
            << bridgeRequest("POST", "/update", "{}").replace("Content-Length: 2", "Content-Length: 2x") << 400;
        QTest::newRow("not http") << QByteArray("hello\r\n\r\n") << 400;
    }
    void answersByRule()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        BridgeRig rig;
        QCOMPARE(rig.send(request), status);
    }

    // The display proves itself without the token travelling: its answer carries a keyed hash of the
    // client's fresh nonce and the status. The same request played again is refused.
    void answersProveTheDisplay_andARequestIsTakenOnce()
    {
        BridgeRig rig;
        const DisplayBridgeReply reply = runTask(postToDisplayBridge(rig.port(), QStringLiteral("health"), kBridgeToken));
        QCOMPARE(reply.status, 200);
        QVERIFY(!reply.headers.contains("x-tillora-display-token"));
        QCOMPARE(reply.headers.value("x-tillora-display-proof").size(), 64);

        const QByteArray request = bridgeRequest("POST", "/update", kOrderBody);
        QCOMPARE(rig.send(request), 200);
        QCOMPARE(rig.send(request), 403);
        // A client holding another token does not accept the display's answer.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runTask(postToDisplayBridge(rig.port(), QStringLiteral("health"), "another-token")));
    }

    void clientFailsOnAnythingButOk()
    {
        BridgeRig rig;
        try {
            runTask(postToDisplayBridge(rig.port(), QStringLiteral("nothing"), kBridgeToken));
            QFAIL("a 404 passed");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Display bridge HTTP 404"));
        }
        quint16 closedPort = 0;
        {
            DisplayBridgeServer gone(kBridgeToken, {});
            QVERIFY(gone.listen(0));
            closedPort = gone.port();
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runTask(postToDisplayBridge(closedPort, QStringLiteral("health"), kBridgeToken)));
    }

    // The cap is read from the declaration before any byte of the body.
    void declaredLengthOverTheCapIsRefusedUnread()
    {
        BridgeRig rig;
        // Only the headers are sent: an answer proves the body was never waited for.
        const QByteArray head = signedHead(QByteArray(DisplayBridge::kMaxBodyBytes + 1, ' '),
                                           "Content-Length: " + QByteArray::number(DisplayBridge::kMaxBodyBytes + 1) + "\r\n");
        QCOMPARE(exchangeRaw(rig.port(), {head}), 413);
        QCOMPARE(rig.holder.data(), CustomerDisplayData::idle());
    }

    void bodyOfExactlyTheCapIsRead()
    {
        BridgeRig rig;
        QByteArray body = kOrderBody;
        body += QByteArray(DisplayBridge::kMaxBodyBytes - body.size(), ' ');
        QCOMPARE(body.size(), DisplayBridge::kMaxBodyBytes);
        // Sent in pieces, as a socket delivers it.
        const QByteArray request = bridgeRequest("POST", "/update", body);
        QList<QByteArray> pieces;
        for (qsizetype at = 0; at < request.size(); at += 256 * 1024)
            pieces.append(request.mid(at, 256 * 1024));
        QCOMPARE(exchangeRaw(rig.port(), pieces), 200);
        QCOMPARE(rig.holder.data().mode, CustomerDisplayMode::Order);
        QCOMPARE(rig.holder.data().total, 70000.0);
    }

    // A body without a declared length (chunked) is counted as it comes and stopped at the cap.
    void chunkedBodies()
    {
        BridgeRig rig;
        const auto head = [](const QByteArray &body) { return signedHead(body, "Transfer-Encoding: chunked\r\n"); };
        // Within the cap, in two chunks with an extension and a trailer: read whole.
        const QByteArray first = kOrderBody.left(20), rest = kOrderBody.mid(20);
        const QByteArray fine = head(kOrderBody) + QByteArray::number(first.size(), 16) + ";x=1\r\n" + first + "\r\n"
                                + QByteArray::number(rest.size(), 16) + "\r\n" + rest + "\r\n0\r\nX-Trailer: 1\r\n\r\n";
        QCOMPARE(exchangeRaw(rig.port(), {fine}), 200);
        QCOMPARE(rig.holder.data().mode, CustomerDisplayMode::Order);

        // 1 MiB, then a chunk that would pass the cap: refused at its size line.
        const QByteArray mib(1024 * 1024, ' ');
        QSignalSpy changed(&rig.holder, &CustomerDisplayBridge::changed);
        const QByteArray over = head({}) + "100000\r\n" + mib + "\r\n" + "100001\r\n";
        QCOMPARE(exchangeRaw(rig.port(), {over}), 413);
        // A single declared chunk over the cap.
        QCOMPARE(exchangeRaw(rig.port(), {head({}) + "200001\r\n"}), 413);
        QCOMPARE(exchangeRaw(rig.port(), {head({}) + "zz\r\n"}), 400);
        QCOMPARE(changed.count(), 0);
    }

    // Endless headers are not kept either.
    void headersAreCapped()
    {
        BridgeRig rig;
        const QByteArray flood = "POST /health HTTP/1.1\r\nX-Filler: " + QByteArray(DisplayBridge::kMaxHeaderBytes + 10, 'a');
        QCOMPARE(exchangeRaw(rig.port(), {flood}), 431);
    }

    // A connection that sends nothing, half a head, or stalls in its body, is dropped after the
    // time-out; one that keeps coming is not.
    void idleAndHalfSentConnectionsAreDropped_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("half a head") << QByteArray("POST /update HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        QTest::newRow("half a body") << signedHead(kOrderBody, "Content-Length: " + QByteArray::number(kOrderBody.size()) + "\r\n")
                                            + kOrderBody.left(10);
    }
    void idleAndHalfSentConnectionsAreDropped()
    {
        QFETCH(QByteArray, sent);
        BridgeRig rig;
        rig.server.headerTimeout = std::chrono::milliseconds(300);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, rig.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(sent);
        QTRY_COMPARE(rig.server.connectionCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
        QTRY_COMPARE(rig.server.connectionCount(), 0);
        QCOMPARE(rig.holder.data(), CustomerDisplayData::idle());
    }

    // 400 connections held open and idle on the loopback: the bridge keeps at most its cap of them, and
    // the main process's own update gets through at once.
    void fourHundredIdleConnectionsDoNotKeepTheMainProcessOut()
    {
        BridgeRig rig;
        std::vector<std::unique_ptr<QTcpSocket>> crowd;
        for (int i = 0; i < 400; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, rig.port());
            crowd.push_back(std::move(socket));
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(crowd.begin(), crowd.end(),
                                             [](const auto &s) { return s->state() != QAbstractSocket::ConnectingState; }),
                                 20000);
        QTRY_VERIFY(rig.server.connectionCount() > 0);
        QVERIFY(rig.server.connectionCount() <= DisplayBridge::kMaxConnections);

        QElapsedTimer clock;
        clock.start();
        runTask(postToDisplayBridge(rig.port(), QStringLiteral("update"), kBridgeToken, kOrderBody));
        QVERIFY2(clock.elapsed() < DisplayBridge::kHeaderTimeout.count(), qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(rig.holder.data().mode, CustomerDisplayMode::Order);
        QVERIFY(rig.server.connectionCount() <= DisplayBridge::kMaxConnections);
    }

    // {} shows the idle content and keeps the playlist; "ads" that is no object keeps it too.
    void updateReplacesTheContentAndKeepsTheAds()
    {
        BridgeRig rig;
        QCOMPARE(rig.send(bridgeRequest("POST", "/update", kOrderBody)), 200);
        QCOMPARE(rig.holder.ads().images, QStringList{QStringLiteral("http://ads.example/a.png")});
        QCOMPARE(rig.holder.ads().secondsPerImage, 8);

        QSignalSpy changed(&rig.holder, &CustomerDisplayBridge::changed);
        QCOMPARE(rig.send(bridgeRequest("POST", "/update", "{}")), 200);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rig.holder.data().mode, CustomerDisplayMode::Idle);
        QVERIFY(rig.holder.data().items.isEmpty());
        QCOMPARE(rig.holder.ads().secondsPerImage, 8);

        QCOMPARE(rig.send(bridgeRequest("POST", "/update", R"({"data":null,"ads":[1]})")), 200);
        QCOMPARE(rig.holder.ads().images.size(), 1);
    }

    void unusableUpdatesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a number among the items") << QByteArray(R"({"data":{"mode":"order","items":[{"name":"A"},5]}})");
        QTest::newRow("data is text") << QByteArray(R"({"data":"order"})");
        QTest::newRow("not an object") << QByteArray(R"([{"data":{}}])");
        QTest::newRow("not json") << QByteArray("{\"data\":");
        QTest::newRow("not utf-8") << QByteArray("{\"data\":{\"storeName\":\"\xff\xfe\"}}");
        QTest::newRow("empty") << QByteArray();
    }
    void unusableUpdatesChangeNothing()
    {
        QFETCH(QByteArray, body);
        BridgeRig rig;
        QCOMPARE(rig.send(bridgeRequest("POST", "/update", kOrderBody)), 200);
        const CustomerDisplayData before = rig.holder.data();
        const CustomerAdConfig adsBefore = rig.holder.ads();
        QSignalSpy changed(&rig.holder, &CustomerDisplayBridge::changed);
        QCOMPARE(rig.send(bridgeRequest("POST", "/update", body)), 400);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(rig.holder.data(), before);
        QCOMPARE(rig.holder.ads(), adsBefore);
    }

    // A real HTTP client: /close is answered first, and the process is told to end 50 ms later.
    void closeIsAnsweredThenEnds()
    {
        BridgeRig rig;
        QSignalSpy closing(&rig.server, &DisplayBridgeServer::closeRequested);
        QNetworkAccessManager http;
        http.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/close").arg(rig.port())));
        for (const QByteArray &line : DisplayBridge::signedHeaders(kBridgeToken, "POST", "/close", DisplayBridge::newToken(), {})
                                          .split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.setRawHeader(line.left(colon), line.mid(colon + 1).trimmed());
        }
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = http.post(request, QByteArray());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(closing.count(), 0);
        QVERIFY(closing.wait(2000));
        QVERIFY(clock.elapsed() >= 50);
        reply->deleteLater();
    }
};

QTEST_MAIN(TestDisplayBridgeHttp)
#include "tst_display_bridge_http.moc"
