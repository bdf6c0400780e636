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

QByteArray bridgeRequest(const QByteArray &method, const QByteArray &path, const QByteArray &body,
                         const QByteArray &extraHeaders = {}, bool withToken = true, bool withJsonType = true)
{
    QByteArray r = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (withToken)
        r += "X-Tillora-Display-Token: " + kBridgeToken + "\r\n";
    if (withJsonType)
        r += "Content-Type: application/json\r\n";
    r += extraHeaders;
    r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return r;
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
        QTest::newRow("no token") << bridgeRequest("POST", "/health", empty, {}, false) << 403;
        QTest::newRow("wrong token")
            << bridgeRequest("POST", "/update", "{}", "X-Tillora-Display-Token: 0123456789abcdef-test-tokeN\r\n", false)
            << 403;
        QTest::newRow("no token, GET") << bridgeRequest("GET", "/update", empty, {}, false) << 403;
        // A page in a local browser: a text/plain POST needs no preflight, and it says where it is from.
        QTest::newRow("from a web page") << bridgeRequest("POST", "/update", "{}", "Origin: http://evil.example\r\n") << 403;
        QTest::newRow("text/plain update") << bridgeRequest("POST", "/update", "{}", {}, true, false).replace(
            "Content-Length", "Content-Type: text/plain\r\nContent-Length") << 415;
        QTest::newRow("update without a content type") << bridgeRequest("POST", "/update", "{}", {}, true, false) << 415;
        QTest::newRow("json with a charset") << bridgeRequest("POST", "/update", "{}", {}, true, false).replace(
            "Content-Length", "Content-Type: Application/JSON; charset=utf-8\r\nContent-Length") << 200;
        QTest::newRow("length and chunked together")
            << bridgeRequest("POST", "/update", "{}", "Transfer-Encoding: chunked\r\n") << 400;
        QTest::newRow("two tokens") << bridgeRequest("POST", "/health", empty, "X-Tillora-Display-Token: x\r\n") << 400;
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

    // The answer to /health carries the token: that is how the main process knows its own display.
    void healthAnswerCarriesTheToken()
    {
        BridgeRig rig;
        const DisplayBridgeReply reply = runTask(postToDisplayBridge(rig.port(), QStringLiteral("health"), kBridgeToken));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.headers.value("x-tillora-display-token"), kBridgeToken);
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
        const QByteArray head = "POST /update HTTP/1.1\r\nX-Tillora-Display-Token: " + kBridgeToken
                                + "\r\nContent-Type: application/json\r\nContent-Length: "
                                + QByteArray::number(DisplayBridge::kMaxBodyBytes + 1) + "\r\n\r\n";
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
        const QByteArray head = "POST /update HTTP/1.1\r\nX-Tillora-Display-Token: " + kBridgeToken
                                + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
        // Within the cap, in two chunks with an extension and a trailer: read whole.
        const QByteArray first = kOrderBody.left(20), rest = kOrderBody.mid(20);
        const QByteArray fine = head + QByteArray::number(first.size(), 16) + ";x=1\r\n" + first + "\r\n"
                                + QByteArray::number(rest.size(), 16) + "\r\n" + rest + "\r\n0\r\nX-Trailer: 1\r\n\r\n";
        QCOMPARE(exchangeRaw(rig.port(), {fine}), 200);
        QCOMPARE(rig.holder.data().mode, CustomerDisplayMode::Order);

        // 1 MiB, then a chunk that would pass the cap: refused at its size line.
        const QByteArray mib(1024 * 1024, ' ');
        QSignalSpy changed(&rig.holder, &CustomerDisplayBridge::changed);
        const QByteArray over = head + "100000\r\n" + mib + "\r\n" + "100001\r\n";
        QCOMPARE(exchangeRaw(rig.port(), {over}), 413);
        // A single declared chunk over the cap.
        QCOMPARE(exchangeRaw(rig.port(), {head + "200001\r\n"}), 413);
        QCOMPARE(exchangeRaw(rig.port(), {head + "zz\r\n"}), 400);
        QCOMPARE(changed.count(), 0);
    }

    // Endless headers are not kept either.
    void headersAreCapped()
    {
        BridgeRig rig;
        const QByteArray flood = "POST /health HTTP/1.1\r\nX-Filler: " + QByteArray(DisplayBridge::kMaxHeaderBytes + 10, 'a');
        QCOMPARE(exchangeRaw(rig.port(), {flood}), 431);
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
        request.setRawHeader("X-Tillora-Display-Token", kBridgeToken);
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
