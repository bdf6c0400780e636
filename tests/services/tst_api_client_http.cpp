// ctest-label: integration
// The HTTP client over real HTTP against the sandbox: retries, time-outs, error mapping, decoding,
// shared reads and the probe.
#include "api_client.h"
#include "services/connectivity_status.h"
#include "support/sandbox.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <stdexcept>
#include <QThread>
#include <QtTest/QTest>
#include "support/run_task.h"

using Ms = std::chrono::milliseconds;

namespace {

// Holds one entry per attempt, not per call: a read that times out three times leaves three. The
// hook set in init fills it, and a test that installs its own apiTrace must append here itself if
// it checks the list.
QList<ApiTrace> g_traces;

// Entries for the same method and path are used up in the order they were scripted. An entry with
// times 2 answers two requests before the next one takes over, which is how a test makes early
// attempts fail and a later one succeed.
void scriptReply(const QString &method, const QString &path, Json extra)
{
    Json request = {{"method", sstr(method)}, {"path", sstr(path)}};
    // The keys of extra are merged over the two above, so each test names just the parts of the
    // reply it cares about.
    request.update(extra);
    sandbox::script(request);
}

// Requests the sandbox received for one path, oldest first.
Json requestsTo(const QString &path)
{
    // The path is matched without its query: a read of path + "?a=1" is found under path. The
    // method is not compared, so reads and writes to one path are counted together.
    Json out = Json::array();
    for (const Json &r : sandbox::requests()) {
        if (r["path"] == sstr(path))
            out.push_back(r);
    }
    return out;
}

// A local port where nothing listens.
int closedPort()
{
    // Port 0 lets the system choose a free one. The number has to be read before close(), since a
    // server that no longer listens reports port 0. Connecting there afterwards is refused at once
    // instead of running into a time-out.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const int port = server.serverPort();
    server.close();
    return port;
}

// Runs the task to its end and gives the ApiException it threw, or nothing if it succeeded; the
// result value is dropped. Any other exception type passes through and fails the test. The task is
// taken by value, so a stored one must be moved in.
template<typename T>
std::optional<ApiException> failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const ApiException &e) {
        return e;
    }
    return std::nullopt;
}

// A bare HTTP peer for replies no careful server sends: each request is answered with the next
// scripted bytes (the last one repeats), then the connection is closed.
class RawPeer : public QObject
{
public:
    // Names are lower-cased on entry so that a test can look one up whatever capitals the client
    // sent. Of a repeated header the last value stays.
    struct Request {
        QByteArray method;
        QByteArray target;
        QHash<QByteArray, QByteArray> headers; // names lower-cased
    };

    // Listens on the loopback address at a port the system picks, which origin() then reports. The
    // peer lives on the test's own thread, so it answers while the event loop runs, that is, while
    // a task is being awaited.
    explicit RawPeer(QList<QByteArray> replies = {}) : replies(std::move(replies))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // Public and changeable after construction, because a redirect reply may have to contain this
    // peer's own origin, which is known only once it listens.
    QList<QByteArray> replies;
    QList<Request> requests;

private:
    void serve(QTcpSocket *socket)
    {
        // The server owns its sockets until it is destroyed itself; this frees each one as soon as
        // its connection ends.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // A request may arrive in several pieces, so the bytes are gathered per socket until
            // both the header block and the announced body are complete. Each early return waits
            // for the next readyRead.
            QByteArray &buffer = m_buffers[socket];
            buffer += socket->readAll();
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request request;
            // Splitting at the line feed leaves a carriage return at the end of each line, which
            // trimmed() takes off.
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (const QByteArray &line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                // Lines without a colon, or with nothing before it, are skipped. Values may
                // contain colons themselves, as Host does, so only the first one divides.
                if (colon > 0)
                    request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
            // The 4 is the blank line that ends the headers. With the headers ending at 200 and a
            // Content-Length of 12, the request is complete at 216 bytes. Without that header the
            // length reads as 0, so a GET is complete with its headers.
            if (buffer.size() < end + 4 + request.headers.value("content-length").toLongLong())
                return;
            // This ends the life of the buffer reference above, so everything needed from it must
            // already be parsed.
            m_buffers.remove(socket);
            requests.append(request);
            // The request is already in the list, so the first one gives index 0. With two
            // replies, the fifth request gives min(5, 2) - 1 = 1, the last reply again. With no
            // replies the index is -1 and value() gives empty bytes: the connection closes
            // unanswered.
            const QByteArray reply = replies.value(qMin(requests.size(), replies.size()) - 1);
            socket->write(reply);
            // Closes only after the written bytes have gone out. No connection is reused, so every
            // request arrives on a new one.
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Content-Length is taken from the body's bytes, so the reply is whole by construction. Every line
// in extraHeaders must bring its own line ending, or it would run into the Connection header.
QByteArray httpReply(int status, const QByteArray &body, const QByteArray &extraHeaders = {})
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body;
}

} // namespace

// A JSON value as text for comparisons: strings as they are, anything else written out.
[[maybe_unused]] static QString jtext(const Json &v)
{
    // Writing a string out with dump() would put it in quotes, and a comparison with plain text
    // would fail.
    return v.is_string() ? qstr(v.get<std::string>()) : qstr(v.dump());
}

class TestApiClientHttp : public QObject
{
    Q_OBJECT
private:
    // Made anew for every test, so that token, branch, address and reads still under way do not
    // carry over.
    std::unique_ptr<TilloraApiClient> client;

private Q_SLOTS:
    void init()
    {
        // Many tests use the same paths and count the requests exactly, so scripts and the request
        // log must start out empty.
        sandbox::reset();
        g_traces.clear();
        ApiHooks::apiTrace = [](const ApiTrace &t) { g_traces.append(t); };
        // The pauses between a read's attempts are measured once, at their real length; elsewhere only
        // the attempts count.
        ApiHooks::retryWait = [](Ms) { return Ms(0); };
        client = std::make_unique<TilloraApiClient>(sandbox::baseUrl(), std::nullopt, std::nullopt);
    }
    void cleanup()
    {
        // Several tests install hooks that capture their local variables by reference. Those
        // variables are gone by now, so every hook has to be cleared before another request could
        // call it.
        client.reset();
        ApiHooks::apiTrace = nullptr;
        ApiHooks::traceSink = nullptr;
        ApiHooks::correlationId = nullptr;
        ApiHooks::extraHeaders = nullptr;
        ApiHooks::retryPause = nullptr;
        ApiHooks::retryWait = nullptr;
        ApiHooks::deadline = nullptr;
    }

    void headers_reachTheServer_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("branch");
        QTest::newRow("empty token and branch") << "" << "";
        QTest::newRow("token and branch") << "tok-1" << "sala";
    }
    void headers_reachTheServer()
    {
        QFETCH(QString, token);
        QFETCH(QString, branch);
        // Both rows set texts, never std::nullopt, so the first one shows that an empty token or
        // branch is also left out of what is really sent.
        client->setToken(token);
        client->setBranchId(branch);
        ApiHooks::correlationId = [] { return std::optional<QString>(QStringLiteral("corr-9")); };
        scriptReply("GET", "/api/echo", {{"status", 200}, {"body", {{"ok", true}}}});
        runTask(client->getJson(QStringLiteral("/api/echo"), QStringLiteral("x")));
        // The sandbox reports header names in lower case, hence the spelling of the lookups below.
        const Json h = requestsTo(QStringLiteral("/api/echo"))[0]["headers"];
        QCOMPARE(qstr(h.value("content-type", "")), QStringLiteral("application/json; charset=utf-8"));
        QCOMPARE(h.contains("x-auth-token"), !token.isEmpty());
        QCOMPARE(h.contains("authorization"), !token.isEmpty());
        QCOMPARE(h.contains("x-branch-id"), !branch.isEmpty());
        if (!token.isEmpty()) {
            QCOMPARE(qstr(h["authorization"].get<std::string>()), "Bearer " + token);
            QCOMPARE(qstr(h["x-branch-id"].get<std::string>()), branch);
        }
        QCOMPARE(qstr(h.value("x-correlation-id", "")), QStringLiteral("corr-9"));
        QCOMPARE(g_traces.size(), 1);
        // The trace must carry the same id as the request, or a client log line could not be
        // matched to the server's.
        QCOMPARE(g_traces[0].correlationId.value_or(QString()), QStringLiteral("corr-9"));
    }

    void getJson_twoTimeoutsThenSuccess_retriesAfter250And500ms()
    {
        const QString path = QStringLiteral("/api/slow");
        // The first two replies come after 900 ms, well past the 300 ms the read allows, and the
        // third comes at once: two time-outs, then a success.
        scriptReply("GET", path, {{"status", 200}, {"body", {{"n", 1}}}, {"delay_ms", 900}, {"times", 2}});
        scriptReply("GET", path, {{"status", 200}, {"body", {{"n", 3}}}});
        // The client's own moments: each attempt's end (its trace) and the next one's start (its headers).
        // The sandbox's log times move with its own load, so they cannot measure the pause.
        QElapsedTimer clock;
        clock.start();
        QList<qint64> ended, started;
        QList<Ms> pauses;
        // Replaces the hook from init, so it has to fill g_traces as well as note the moment.
        ApiHooks::apiTrace = [&](const ApiTrace &t) {
            g_traces.append(t);
            ended.append(clock.nsecsElapsed());
        };
        // The provider is asked for headers at the start of each attempt, which makes it a start
        // mark. It adds no header of its own.
        ApiHooks::extraHeaders = [&] {
            started.append(clock.nsecsElapsed());
            return QHash<QString, QString>();
        };
        // This hook is told the length of each pause. Clearing retryWait on the next line undoes
        // the zero wait from init, so the pauses last their real time here.
        ApiHooks::retryPause = [&pauses](Ms pause) { pauses.append(pause); };
        ApiHooks::retryWait = nullptr;
        const Json v = runTask(client->getJson(path + "?a=1", QStringLiteral("Không tải được"), Ms(300)));
        QCOMPARE(v["n"].get<int>(), 3);

        QCOMPARE(g_traces.size(), 3);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(g_traces[i].status, 0);
            QCOMPARE(g_traces[i].exceptionType.value_or(QString()), QStringLiteral("TimeoutException"));
            // The trace gives the limit in whole seconds, so 300 ms appears as 0.
            QCOMPARE(g_traces[i].error.value_or(QString()), QStringLiteral("timeout sau 0s"));
            // Slightly below 300, because a timer may fire a little early.
            QVERIFY(g_traces[i].durationMs >= 290);
        }
        QCOMPARE(g_traces[2].status, 200);
        QVERIFY(!g_traces[2].error);
        // The trace keeps the query, while the sandbox's log is searched by the bare path.
        QCOMPARE(g_traces[2].path, path + "?a=1");
        QCOMPARE(int(requestsTo(path).size()), 3);

        QCOMPARE(pauses, QList<Ms>({Ms(250), Ms(500)}));
        // The pauses are really waited for; load can only lengthen them.
        QCOMPARE(started.size(), 3);
        for (int i = 0; i < 2; ++i) {
            // From the end of one attempt to the start of the next, in milliseconds: started[1] -
            // ended[0] has to cover the 250 ms pause. The division cuts off fractions and timers
            // may fire early, so 2 ms are allowed and 248 still passes. There is no upper bound,
            // since a busy machine may take longer.
            const qint64 waitedMs = (started[i + 1] - ended[i]) / 1000000;
            QVERIFY2(waitedMs >= pauses[i].count() - 2, qPrintable(QString::number(waitedMs)));
        }
    }

    // A flow is not current while its read waits between attempts; every attempt still carries the id
    // the read started with.
    void getJson_retriesKeepTheCorrelationIdOfTheirStart()
    {
        const QString path = QStringLiteral("/api/slow");
        scriptReply("GET", path, {{"status", 200}, {"body", {{"n", 1}}}, {"delay_ms", 900}, {"times", 1}});
        scriptReply("GET", path, {{"status", 200}, {"body", {{"n", 2}}}});
        bool inFlow = true;
        // Stands for a flow that is current only for a while: once inFlow is false the hook gives
        // no id.
        ApiHooks::correlationId = [&inFlow] {
            return inFlow ? std::optional<QString>(QStringLiteral("flow-1")) : std::nullopt;
        };
        // The call runs up to its first wait before it returns, so the id is read while inFlow is
        // still true. The flag then drops before the first attempt times out. If each attempt
        // asked the hook anew, the second request would carry no id.
        auto task = client->getJson(path, QStringLiteral("Không tải được"), Ms(300));
        inFlow = false;
        const Json v = runTask(std::move(task));
        QCOMPARE(v["n"].get<int>(), 2);
        const Json sent = requestsTo(path);
        QCOMPARE(int(sent.size()), 2);
        for (const auto &r : sent)
            QCOMPARE(qstr(r["headers"].value("x-correlation-id", "")), QStringLiteral("flow-1"));
    }

    void getJson_threeTimeouts_throwTheTimeoutMessage()
    {
        const QString path = QStringLiteral("/api/slow");
        // The replies come after 1500 ms, later than both the 1 s limit and the shortened timer,
        // so none can slip in. With the hook below, three attempts take about 0.75 s instead of 3
        // s.
        scriptReply("GET", path, {{"status", 200}, {"body", {{"n", 1}}}, {"delay_ms", 1500}, {"times", 3}});
        // The message names the given second; each attempt's timer runs a quarter of it.
        ApiHooks::deadline = [](Ms timeout) { return timeout == Ms(1000) ? Ms(250) : timeout; };
        const auto e = failureOf(client->getJson(path, QStringLiteral("Không tải được ca làm việc"), Ms(1000)));
        QVERIFY(e);
        QVERIFY(e->timeout);
        QVERIFY(!e->offline);
        QCOMPARE(e->statusCode, 0);
        QCOMPARE(e->message, QStringLiteral("Không tải được ca làm việc quá thời gian chờ 1 giây. "
                                            "Vui lòng kiểm tra server/máy in rồi thử lại."));
        // The first attempt and two retries; after that the read gives up.
        QCOMPARE(g_traces.size(), 3);
    }

    void getJson_serverError_isNotRetried()
    {
        const QString path = QStringLiteral("/api/broken");
        // The reply is scripted three times so that a retry would meet the same error and show in
        // the counts below. A server that answered has given its decision, and asking again is
        // meant for reads that got no answer.
        scriptReply("GET", path, {{"status", 500}, {"body", {{"error", "Lỗi máy chủ"}}}, {"times", 3}});
        const auto e = failureOf(client->getJson(path, QStringLiteral("Không tải được")));
        QVERIFY(e);
        QCOMPARE(e->message, QStringLiteral("Lỗi máy chủ"));
        QCOMPARE(e->statusCode, 500);
        QCOMPARE(int(requestsTo(path).size()), 1);
        QCOMPARE(g_traces.size(), 1);
        QCOMPARE(g_traces[0].error.value_or(QString()), QStringLiteral("HTTP 500"));
    }

    // Both ways of losing a reply after the request has left: no answer in time, and a connection
    // closed without one. In neither can the client know whether the payment took place, so
    // sending it again could pay twice.
    void postJson_isNeverRetried_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::newRow("time-out") << false;
        QTest::newRow("dropped connection") << true;
    }
    void postJson_isNeverRetried()
    {
        QFETCH(bool, drop);
        const QString path = QStringLiteral("/api/orders/o1/pay");
        if (drop)
            scriptReply("POST", path, {{"drop", true}, {"times", 5}});
        else
            scriptReply("POST", path, {{"status", 200}, {"body", {{"ok", true}}}, {"delay_ms", 800}, {"times", 5}});
        // A dropped connection must be told before the time-out ends, however loaded the machine is.
        const auto e = failureOf(client->postJson(path, Json{{"amount", 1000}}, QStringLiteral("Không thanh toán được"),
                                                  drop ? Ms(10000) : Ms(300)));
        QVERIFY(e);
        // The two flags exclude each other: a time-out is not reported as offline, and a dropped
        // connection is not reported as a time-out.
        QCOMPARE(e->timeout, !drop);
        QCOMPARE(e->offline, drop);
        // Leaves time for a late second request to reach the sandbox before the log is counted,
        // longer than the 800 ms the slow reply takes.
        QTest::qWait(900);
        // Also the transport must not replay a write whose connection closed before any reply.
        QCOMPARE(int(requestsTo(path).size()), 1);
        QCOMPARE(g_traces.size(), 1);
        // The request went out: whether it took effect is unknown, never "not recorded".
        QVERIFY2(e->message.contains(QStringLiteral("Kết quả thao tác CHƯA rõ")), qPrintable(e->message));
        QVERIFY(!e->message.contains(QStringLiteral("CHƯA được ghi nhận")));
    }

    // A refused connection means the request never left, so even a write may say firmly that
    // nothing was recorded. The previous test covers the opposite case, where the request went out
    // and the text must leave the outcome open.
    void unreachableServer_saysNotRecorded_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("read") << "GET";
        QTest::newRow("write") << "POST";
    }
    void unreachableServer_saysNotRecorded()
    {
        QFETCH(QString, method);
        client->setBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        const QString msg = QStringLiteral("Không lưu được");
        const auto e = method == "GET" ? failureOf(client->getJson(QStringLiteral("/api/x"), msg))
                                       : failureOf(client->postJson(QStringLiteral("/api/x"), Json::object(), msg));
        QVERIFY(e);
        QVERIFY(e->offline);
        QVERIFY(!e->timeout);
        QCOMPARE(e->message, QStringLiteral("Không lưu được: không kết nối được máy chủ. Kiểm tra mạng/WiFi rồi thử lại"
                                            " — thao tác CHƯA được ghi nhận."));
        // The read is tried three times, the write once, although here a repeated write could do
        // no harm: the rule for writes has no exceptions.
        QCOMPARE(g_traces.size(), method == "GET" ? 3 : 1);
        QCOMPARE(g_traces[0].exceptionType.value_or(QString()), QStringLiteral("SocketException"));
        QCOMPARE(g_traces[0].status, 0);
    }

    void droppedRead_keepsTheOfflineText()
    {
        const QString path = QStringLiteral("/api/flaky");
        // Far more drops than the client's three attempts, because Qt may resend a dropped read by
        // itself and use up several per attempt. For the same reason the test counts traces below
        // and not requests.
        scriptReply("GET", path, {{"drop", true}, {"times", 20}});
        // An empty text from the caller makes the message start with the general word "Yêu cầu".
        const auto e = failureOf(client->getJson(path, QString()));
        QVERIFY(e);
        QVERIFY(e->offline);
        QCOMPARE(e->message, QStringLiteral("Yêu cầu: không kết nối được máy chủ. Kiểm tra mạng/WiFi rồi thử lại"
                                            " — thao tác CHƯA được ghi nhận."));
        QCOMPARE(g_traces.size(), 3);
    }

    void errorMapping_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("withMessage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::newRow("error text") << 404 << R"({"error":"Không tìm thấy đơn"})" << true << "Không tìm thấy đơn" << "";
        QTest::newRow("message and code") << 400 << R"({"message":"Sai dữ liệu","code":"E_INPUT"})" << true
                                          << "Sai dữ liệu" << "E_INPUT";
        // A null error counts as missing, so the message field is used. An empty string two rows
        // further down counts as present and is shown as it is.
        QTest::newRow("null error falls to message") << 400 << R"({"error":null,"message":"M"})" << true << "M" << "";
        // An error that is an object is written out as JSON text for the message, and the code is
        // taken from inside it.
        QTest::newRow("error object, its code") << 409 << R"({"error":{"code":"LOCKED"}})" << true
                                                << R"({"code":"LOCKED"})" << "LOCKED";
        QTest::newRow("empty error stays empty") << 422 << R"({"error":""})" << true << "" << "";
        QTest::newRow("html gives caller's text") << 502 << "<html>Bad gateway</html>" << true << "Không lưu được"
                                                  << "";
        // With neither a usable body nor a text from the caller, the message is built from the
        // status.
        QTest::newRow("html, no caller's text") << 502 << "<html>Bad gateway</html>" << false
                                                << "Request failed (HTTP 502)" << "";
        QTest::newRow("list body gives caller's text") << 400 << "[1]" << true << "Không lưu được" << "";
        QTest::newRow("numeric code as text") << 403 << R"({"error":"Cấm","code":7})" << true << "Cấm" << "7";
    }
    void errorMapping()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, withMessage);
        QFETCH(QString, message);
        QFETCH(QString, code);
        const QString path = QStringLiteral("/api/fail");
        // A body that is not JSON, such as the HTML rows, is discarded by the parser and scripted
        // as plain text; the others are scripted as JSON values.
        const Json parsed = parseJson(body.toUtf8());
        scriptReply("POST", path,
                    {{"status", status}, {"body", parsed.is_discarded() ? Json(sstr(body)) : parsed}});
        const auto e = failureOf(client->postJson(path, nullptr, withMessage ? std::optional(QStringLiteral("Không lưu được"))
                                                                              : std::nullopt));
        QVERIFY(e);
        QCOMPARE(e->message, message);
        QCOMPARE(e->statusCode, status);
        QCOMPARE(e->code, code);
        // The server did answer, so neither flag may be set, whatever the status.
        QVERIFY(!e->offline && !e->timeout);
    }

    void decoding_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("json object") << 200 << R"({"a":1,"b":[true,null]})" << R"({"a":1,"b":[true,null]})";
        // Text that is not JSON is no failure: it arrives as a JSON string, which is why the
        // expected value has quotes around it.
        QTest::newRow("plain text") << 200 << "xin chào" << R"("xin chào")";
        // A body of nothing but white space counts as no value, just like a 204 without a body.
        QTest::newRow("blank body") << 200 << "  \n" << "null";
        QTest::newRow("no content") << 204 << "" << "null";
        QTest::newRow("json number") << 201 << "42" << "42";
    }
    void decoding()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        const QString path = QStringLiteral("/api/decode");
        // The body key is left out for an empty text, so that the 204 row is scripted without a
        // body.
        Json request = {{"status", status}};
        if (!body.isEmpty())
            request["body"] = sstr(body);
        scriptReply("GET", path, request);
        QStringList lines;
        ApiHooks::traceSink = [&lines](const QString &line) { lines << line; };
        const Json v = runTask(client->getJson(path + "?x=1", QStringLiteral("x")));
        QCOMPARE(qstr(v.dump()), expected);
        // The line for the trace sink drops the query that was sent, unlike the path in ApiTrace,
        // which keeps it.
        QCOMPARE(lines, QStringList{QStringLiteral("GET /api/decode → %1").arg(status)});
    }

    void decoding_largeRepliesOnAWorker_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("chars");
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("65535 characters") << "a" << 65535 << false;
        QTest::newRow("65536 characters") << "a" << 65536 << true;
        // Decided by bytes, which are never fewer than characters: three UTF-8 bytes each.
        QTest::newRow("65536 multi-byte characters") << "ệ" << 65536 << true;
        // Two of the characters are the quotes, one byte each, and the other 21845 take three:
        // 65535 + 2 = 65537 bytes, past the limit of 65536. One character fewer gives 65532 + 2 =
        // 65534 and stays on this thread.
        QTest::newRow("21847 multi-byte characters, 65537 bytes") << "ệ" << 21847 << true;
        QTest::newRow("21846 multi-byte characters, 65534 bytes") << "ệ" << 21846 << false;
    }
    void decoding_largeRepliesOnAWorker()
    {
        QFETCH(QString, unit);
        QFETCH(int, chars);
        QFETCH(bool, onWorker);
        // A JSON text literal of exactly `chars` characters, quotes included.
        const QString text = QLatin1Char('"') + unit.repeated(chars - 2) + QLatin1Char('"');
        QCOMPARE(text.size(), chars);
        const QString path = QStringLiteral("/api/big");
        // The text already holds its own quotes and is sent as it stands under a JSON content
        // type, so its size on the wire is exactly the one computed above.
        scriptReply("GET", path, {{"status", 200}, {"body", sstr(text)}, {"content_type", "application/json"}});
        const Json v = runTask(client->getJson(path, QStringLiteral("x")));
        // Decoding removes the two quotes.
        QCOMPARE(int(qstr(v.get<std::string>()).size()), chars - 2);
        // The client notes the thread on which it last decoded; if it differs from this one, a
        // worker did it.
        QCOMPARE(TilloraApiClient::lastDecodeThread() != QThread::currentThreadId(), onWorker);
    }

    // A shaped read gives what the shaping made of the value. The shaping runs where the body was
    // decoded (on the worker for a large one, so the value never reaches this thread), only for a
    // success, and what it throws is the call's failure.
    void shapedRead_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("shapeThrows");
        QTest::addColumn<QString>("failure"); // "" when the call gives the rows
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("small reply, shaped here") << 200 << 3 << false << QString() << false;
        QTest::newRow("large reply, shaped on the worker") << 200 << 3000 << false << QString() << true;
        QTest::newRow("small reply, shaping fails") << 200 << 3 << true << QStringLiteral("bad row") << false;
        QTest::newRow("large reply, shaping fails") << 200 << 3000 << true << QStringLiteral("bad row") << true;
        // Decoding an error body of this size still takes place on the worker, but the shaping
        // must not see it.
        QTest::newRow("large error reply, never shaped") << 500 << 3000 << false << QStringLiteral("Lỗi máy chủ") << true;
    }
    void shapedRead()
    {
        QFETCH(int, status);
        QFETCH(int, rows);
        QFETCH(bool, shapeThrows);
        QFETCH(QString, failure);
        QFETCH(bool, onWorker);
        // The error text is in every row's body. It matters only for the status 500, where it
        // becomes the failure's message.
        Json body = {{"error", "Lỗi máy chủ"}, {"rows", Json::array()}};
        for (int i = 0; i < rows; ++i)
            body["rows"].push_back({{"id", "r-" + std::to_string(i)}, {"pad", std::string(20, 'x')}});
        // Checks the row's own assumption: 3 rows come to less than 200 bytes and 3000 to more
        // than 120,000, so they lie on either side of the threshold. If the threshold moved past
        // them, this line would say so and not a puzzling thread check further down.
        QCOMPARE(body.dump().size() >= size_t(TilloraApiClient::kWorkerDecodeThreshold), onWorker);
        const QString path = QStringLiteral("/api/rows");
        scriptReply("GET", path, {{"status", status}, {"body", body}});

        int calls = 0;
        Qt::HANDLE shapedOn = nullptr;
        // May run on a worker while it writes to this function's locals. They are read only after
        // runTask has returned, when the shaping is over.
        std::function<QStringList(Json &&)> shape = [&](Json &&value) {
            ++calls;
            shapedOn = QThread::currentThreadId();
            if (shapeThrows)
                throw std::runtime_error("bad row");
            QStringList ids;
            for (const Json &row : value["rows"])
                ids << qstr(row["id"].get<std::string>());
            return ids;
        };
        QString failed;
        QStringList ids;
        // The two handlers keep two kinds of failure apart: the server's error comes as
        // ApiException, while an exception thrown by the shaping reaches the caller with its own
        // type and text, even from the worker.
        try {
            ids = runTask(client->getShaped(path, QStringLiteral("Không tải được"), std::move(shape)));
        } catch (const ApiException &e) {
            failed = e.message;
        } catch (const std::runtime_error &e) {
            failed = QString::fromUtf8(e.what());
        }
        QCOMPARE(failed, failure);
        // Exactly one call for a success, also when the shaping throws, and none for an error
        // status.
        QCOMPARE(calls, status == 200 ? 1 : 0);
        // Without a call shapedOn is still null, and comparing it would say nothing.
        if (calls)
            QCOMPARE(shapedOn != QThread::currentThreadId(), onWorker);
        if (failure.isEmpty()) {
            QCOMPARE(ids.size(), rows);
            QCOMPARE(ids.last(), QStringLiteral("r-%1").arg(rows - 1));
        }
        // A failed shaping is not taken for a lost reply, so the read is not sent again.
        QCOMPARE(int(requestsTo(path).size()), 1);
    }

    // A list read hands the list, or an empty one for any other reply, to the caller's rows where it
    // was decoded; the rows keep the list's objects in order and leave out anything else.
    void listRead_data()
    {
        QTest::addColumn<QString>("kind"); // what the reply is
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("small list") << "list" << 3 << QStringList{"r-0", "r-1", "r-2"} << false;
        // For the large list the ids column holds just the first three; the full number is checked
        // separately below.
        QTest::newRow("large list, rows made on the worker") << "list" << 3000 << QStringList{"r-0", "r-1", "r-2"} << true;
        QTest::newRow("list with other values among its objects") << "mixed" << 3 << QStringList{"r-0", "r-2"} << false;
        QTest::newRow("large object, no list") << "object" << 3000 << QStringList{} << true;
        QTest::newRow("small text, no list") << "text" << 3 << QStringList{} << false;
    }
    void listRead()
    {
        QFETCH(QString, kind);
        QFETCH(int, rows);
        QFETCH(QStringList, ids);
        QFETCH(bool, onWorker);
        Json list = Json::array();
        for (int i = 0; i < rows; ++i) {
            // In the mixed list the middle entry is an array holding "r-1" and not an object, so
            // objectsOf has to leave it out and close the gap: r-0, r-2.
            if (kind == QStringLiteral("mixed") && i == 1)
                list.push_back(Json::array({"r-1"}));
            else
                list.push_back({{"id", "r-" + std::to_string(i)}, {"pad", std::string(20, 'x')}});
        }
        Json body = list;
        if (kind == QStringLiteral("object"))
            body = {{"rows", list}};
        else if (kind == QStringLiteral("text"))
            body = "r-0";
        // The same check of the row's assumption as in shapedRead: the size of the reply must fall
        // on the side of the threshold that onWorker claims.
        QCOMPARE(body.dump().size() >= size_t(TilloraApiClient::kWorkerDecodeThreshold), onWorker);
        const QString path = QStringLiteral("/api/rows");
        // Scripted twice, because the reply is read once through getListInto and once more through
        // getListShaped.
        scriptReply("GET", path, {{"status", 200}, {"body", body}, {"times", 2}});

        int calls = 0;
        Qt::HANDLE takenOn = nullptr;
        QList<Json> records;
        bool gotList = false;
        std::function<void(Json &&)> take = [&](Json &&value) {
            ++calls;
            takenOn = QThread::currentThreadId();
            // Noted before the value is moved on, since afterwards it must not be relied upon.
            gotList = value.is_array();
            records = TilloraApiClient::objectsOf(std::move(value));
        };
        runTask(client->getListInto(path, QStringLiteral("Không tải được"), std::move(take)));
        QCOMPARE(calls, 1);
        // Holds for the object and text rows too: the client puts an empty list in place of any
        // other reply before it calls take, so the caller never has to check the type.
        QVERIFY(gotList);
        QCOMPARE(takenOn != QThread::currentThreadId(), onWorker);
        QStringList got;
        for (const Json &row : records.mid(0, 3))
            got << qstr(row["id"].get<std::string>());
        QCOMPARE(got, ids);
        if (kind == QStringLiteral("list"))
            QCOMPARE(int(records.size()), rows);

        // The same list through the shaped form.
        std::function<qsizetype(Json &&)> count = [](Json &&value) { return TilloraApiClient::objectsOf(std::move(value)).size(); };
        // The shaped form must count the same records: all rows for a plain list, 2 for the mixed
        // one, and 0 where the reply was no list.
        QCOMPARE(runTask(client->getListShaped(path, QStringLiteral("Không tải được"), std::move(count))),
                 kind == QStringLiteral("list") ? qsizetype(rows) : qsizetype(ids.size()));
    }

    // A reply that breaks off inside its body is no answer: a read retries, a write cannot know
    // whether it went through, and the connectivity state sees no healthy reply.
    void cutReply_isAFailure_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("rows"); // in a whole reply
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        // Announces 100 bytes and sends 12 before the connection closes.
        const QByteArray shortOfLength = head + "Content-Length: 100\r\nConnection: close\r\n\r\n{\"rows\":[1,2";
        // The chunk itself is whole, c being hexadecimal for its 12 bytes, but the closing chunk
        // of length 0 never comes. That missing end is the sole sign that the reply is cut.
        const QByteArray chunkedCut = head + "Transfer-Encoding: chunked\r\n\r\nc\r\n{\"rows\":[1,2\r\n";
        const QByteArray chunkedWhole = head + "Transfer-Encoding: chunked\r\n\r\nc\r\n{\"rows\":[1,2\r\n2\r\n]}\r\n0\r\n\r\n";
        // With neither a length nor chunks, the close of the connection is the proper end of the
        // body. This reply is whole, and treating every close as a cut would wrongly refuse it.
        const QByteArray untilClose = head + "Connection: close\r\n\r\n{\"rows\":[1,2]}";
        // Packed for transfer: the announced length is the packed one.
        const QByteArray packed = qCompress(QByteArray("{\"rows\":[1,2]}")).mid(4);
        // qCompress puts four bytes of length before the zlib stream, and mid(4) above removes
        // them, as HTTP's deflate expects the stream alone. The body unpacks to 14 bytes, not the
        // announced number, so comparing the unpacked size with Content-Length would refuse a
        // whole reply.
        const QByteArray packedHead = head + "Content-Encoding: deflate\r\nContent-Length: "
            + QByteArray::number(packed.size()) + "\r\nConnection: close\r\n\r\n";
        // Large enough to be judged on a worker.
        const QByteArray large = "{\"rows\":[" + QByteArray("0,").repeated(40000) + "0]}";
        // Chunk sizes are written in hexadecimal: 70000 bytes are announced as 11170.
        const auto chunk = [](const QByteArray &bytes) {
            return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
        };
        // The large body has 9 + 80000 + 3 = 80012 bytes and 40001 zeros. Its first 70000 bytes
        // alone are already past the worker's limit, so the cut reply and the whole one are both
        // judged there.
        const QByteArray largeHead = head + "Transfer-Encoding: chunked\r\n\r\n";
        QTest::newRow("read short of its length") << "GET" << shortOfLength << true << 0;
        QTest::newRow("read with its chunks cut") << "GET" << chunkedCut << true << 0;
        QTest::newRow("large read with its chunks cut") << "GET" << largeHead + chunk(large.left(70000)) << true << 0;
        QTest::newRow("write short of its length") << "POST" << shortOfLength << true << 0;
        QTest::newRow("write with its chunks cut") << "POST" << chunkedCut << true << 0;
        QTest::newRow("whole chunked read") << "GET" << chunkedWhole << false << 2;
        QTest::newRow("whole large chunked read")
            << "GET" << largeHead + chunk(large.left(70000)) + chunk(large.mid(70000)) + "0\r\n\r\n" << false << 40001;
        QTest::newRow("read ended by close, no length") << "GET" << untilClose << false << 2;
        QTest::newRow("whole packed read") << "GET" << packedHead + packed << false << 2;
        QTest::newRow("packed read cut") << "GET" << packedHead + packed.left(packed.size() / 2) << true << 0;
    }
    void cutReply_isAFailure()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, reply);
        QFETCH(bool, fails);
        QFETCH(int, rows);
        RawPeer peer({reply});
        client->setBaseUrl(peer.origin());
        ConnectivityStatus connectivity(nullptr);
        // Feeds each trace to the connectivity state as well as to the list, so the check at the
        // end sees what these attempts mean for it.
        ApiHooks::apiTrace = [&connectivity](const ApiTrace &t) {
            g_traces.append(t);
            connectivity.onApiTrace(t);
        };
        const QString msg = QStringLiteral("Không tải được");
        const QString path = QStringLiteral("/api/rows");
        if (!fails) {
            const Json v = runTask(client->getJson(path, msg));
            QCOMPARE(int(v["rows"].size()), rows);
            QCOMPARE(g_traces.size(), 1);
            QCOMPARE(g_traces[0].status, 200);
            return;
        }
        const bool read = method == "GET";
        // Both the read and the write get the same broken bytes; they differ in how often they are
        // tried and in what their message may promise.
        const auto e = read ? failureOf(client->getJson(path, msg))
                            : failureOf(client->postJson(path, Json{{"amount", 1}}, msg));
        QVERIFY(e);
        QVERIFY(e->offline);
        // The status line did say 200, but without a whole body that must not count as the
        // server's answer.
        QCOMPARE(e->statusCode, 0);
        if (read) {
            QCOMPARE(e->message, msg + QStringLiteral(": không kết nối được máy chủ. Kiểm tra mạng/WiFi rồi thử lại"
                                                      " — thao tác CHƯA được ghi nhận."));
        } else {
            QVERIFY2(e->message.contains(QStringLiteral("Kết quả thao tác CHƯA rõ")), qPrintable(e->message));
        }
        // Qt may send a read again by itself; a write goes out once.
        QVERIFY(read ? peer.requests.size() >= 3 : peer.requests.size() == 1);
        // Traces count the client's own attempts, so the number is exact here even where Qt has
        // resent a request underneath.
        QCOMPARE(g_traces.size(), read ? 3 : 1);
        // A trace with status 200 or without an error would look healthy to the connectivity
        // state, so every attempt has to show the failure. For the write, a single such trace is
        // not yet enough to call the server out of reach.
        for (const ApiTrace &t : g_traces) {
            QCOMPARE(t.status, 0);
            QVERIFY(t.error);
        }
        // Three cut reads in a row: the server counts as out of reach.
        QCOMPARE(connectivity.serverReachable(), !read);
    }

    // Redirects are followed only for reads and only within the server's own origin, so the
    // session headers never reach another host; a write answered by a redirect fails.
    void redirects_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location"); // "{a}" this server's origin, "{b}" another one's
        QTest::addColumn<bool>("followed");
        QTest::newRow("read, same origin, relative") << "GET" << 302 << "/api/next" << true;
        QTest::newRow("read, same origin, absolute") << "GET" << 301 << "{a}/api/next" << true;
        QTest::newRow("read, 307 same origin") << "GET" << 307 << "/api/next?x=1" << true;
        QTest::newRow("read, other port") << "GET" << 302 << "{b}/api/next" << false;
        // The name localhost leads to the same machine and port, but an origin is compared as it
        // is written, so this counts as another host.
        QTest::newRow("read, other host name") << "GET" << 302 << "{a-by-name}/api/next" << false;
        QTest::newRow("write, same origin") << "POST" << 302 << "/api/next" << false;
        QTest::newRow("write, 307 same origin") << "POST" << 307 << "/api/next" << false;
        QTest::newRow("write, other port") << "POST" << 303 << "{b}/api/next" << false;
    }
    void redirects()
    {
        QFETCH(QString, method);
        QFETCH(int, status);
        QFETCH(QString, location);
        QFETCH(bool, followed);
        RawPeer a;
        // Would answer with a success if it were ever asked, so a redirect wrongly followed shows
        // both in its request list and as a missing failure.
        RawPeer b({httpReply(200, R"({"from":"b"})")});
        // The longer placeholder has its own braces, so it does not clash with the two replaced
        // next; it becomes this peer's origin with the host name in place of the number.
        location.replace(QStringLiteral("{a-by-name}"), QString(a.origin()).replace("127.0.0.1", "localhost"));
        location.replace(QStringLiteral("{a}"), a.origin()).replace(QStringLiteral("{b}"), b.origin());
        // Set only now, because the Location may contain the origin of a. The first request gets
        // the redirect, and later ones get the success.
        a.replies = {httpReply(status, R"({"moved":true})", "Location: " + location.toUtf8() + "\r\n"),
                     httpReply(200, R"({"from":"a"})")};
        client->setBaseUrl(a.origin());
        client->setToken(QStringLiteral("secret-token"));
        client->setBranchId(QStringLiteral("sala"));
        const QString msg = QStringLiteral("Không tải được");
        const QString path = QStringLiteral("/api/start");
        if (followed) {
            const Json v = runTask(client->getJson(path, msg));
            QCOMPARE(jtext(v["from"]), QStringLiteral("a"));
            QCOMPARE(int(a.requests.size()), 2);
            // What arrives is the location without scheme and host: both the relative and the
            // absolute form ask for /api/next, and the 307 row keeps its ?x=1.
            QCOMPARE(a.requests[1].target, QUrl(location).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toUtf8());
            // Within the same origin the session headers have to go along, or the second request
            // would be a stranger's.
            QCOMPARE(a.requests[1].headers.value("x-auth-token"), QByteArray("secret-token"));
            // The hop belongs to the attempt that caused it, so there is one trace, with the final
            // status.
            QCOMPARE(g_traces.size(), 1);
            QCOMPARE(g_traces[0].status, 200);
        } else {
            const auto e = method == "GET" ? failureOf(client->getJson(path, msg))
                                           : failureOf(client->postJson(path, Json{{"amount", 1}}, msg));
            QVERIFY(e);
            // A redirect that is not followed is reported with its own 3xx status. Its body has no
            // error or message field, so the caller's text is used.
            QCOMPARE(e->statusCode, status);
            QCOMPARE(e->message, msg);
            QCOMPARE(int(a.requests.size()), 1);
        }
        // The first request must keep its method, whatever became of the redirect.
        QCOMPARE(a.requests[0].method, method.toUtf8());
        QVERIFY(b.requests.isEmpty());
    }

    void redirects_endlessLoopEnds()
    {
        RawPeer a;
        // The last reply repeats, so every request is sent back to the same path.
        a.replies = {httpReply(302, "", "Location: /api/again\r\n")};
        client->setBaseUrl(a.origin());
        const auto e = failureOf(client->getJson(QStringLiteral("/api/again"), QStringLiteral("x")));
        QVERIFY(e);
        // When the client stops following, the redirect it holds becomes the result: a failure
        // with status 302.
        QCOMPARE(e->statusCode, 302);
        // More than one request shows that redirects were followed, and at most 10 that there is a
        // limit. The single trace below shows that the loop as a whole is not tried again.
        QVERIFY2(a.requests.size() > 1 && a.requests.size() <= 10, qPrintable(QString::number(a.requests.size())));
        QCOMPARE(g_traces.size(), 1);
    }

    // A reply nested deeper than the client takes is a decoding failure with its own text, never
    // a value that would exhaust the stack of whoever copies or converts it.
    void deeplyNestedReply_isRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("levels");
        QTest::addColumn<QString>("message");
        const QString refused = QStringLiteral("Không tải được: phản hồi của máy chủ lồng nhau quá sâu, không đọc được.");
        // One level takes two bytes, an opening and a closing bracket: 20000 levels make 40000
        // bytes, decoded on this thread, and 40000 levels make 80000 bytes, decoded on a worker.
        // Both ways must refuse alike.
        QTest::newRow("20,000 levels, small") << 200 << 20000 << refused;
        QTest::newRow("40,000 levels, on the worker") << 200 << 40000 << refused;
        // For an error status the unreadable body is merely missing its message, so the caller's
        // text stands alone.
        QTest::newRow("error status keeps the caller's text") << 500 << 20000 << QStringLiteral("Không tải được");
        // The limit itself is still allowed; an empty message in this column means the read
        // succeeds.
        QTest::newRow("at the limit is read") << 200 << kMaxJsonDepth << QString();
    }
    void deeplyNestedReply_isRefused()
    {
        QFETCH(int, status);
        QFETCH(int, levels);
        QFETCH(QString, message);
        // With 3 levels this would be [[[]]].
        const QByteArray body = QByteArray("[").repeated(levels) + QByteArray("]").repeated(levels);
        const QString path = QStringLiteral("/api/deep");
        scriptReply("GET", path, {{"status", status}, {"body", body.toStdString()}, {"content_type", "application/json"}});
        const auto e = failureOf(client->getJson(path, QStringLiteral("Không tải được")));
        // Asking again would bring the same body, so a refused reply is not retried.
        QCOMPARE(int(requestsTo(path).size()), 1);
        if (message.isEmpty()) {
            QVERIFY(!e);
            return;
        }
        QVERIFY(e);
        QCOMPARE(e->message, message);
        // The status stays the server's 200 although the call fails, so a handler must not take a
        // 2xx in the exception for a success.
        QCOMPARE(e->statusCode, status);
        QVERIFY(!e->offline && !e->timeout);
    }

    // A number no double holds makes the reply unreadable: a failure with its own text, never the
    // body passed on as a text the screen would show as empty. Other text stays a text.
    void numberBeyondDoubleRange_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message"); // "" read without failure
        const QString refused = QStringLiteral("Không tải được báo cáo: phản hồi của máy chủ có số vượt quá giới hạn, không đọc được.");
        // The largest double is about 1.8e308, so 1e400 has no finite value. Taken for mere text,
        // the whole report would turn into a string without rows.
        QTest::newRow("1e400 in a total") << 200 << QByteArray(R"({"rows":[{"total":1e400}]})") << refused;
        QTest::newRow("-1e400 alone") << 200 << QByteArray("-1e400") << refused;
        // The padding of 70000 characters lifts the body past the worker's limit, so the check is
        // also made there.
        QTest::newRow("on the worker") << 200
                                       << QByteArray(R"({"pad":")") + QByteArray(70000, 'x') + QByteArray(R"(","total":1e400})")
                                       << refused;
        QTest::newRow("error status keeps the caller's text") << 500 << QByteArray(R"({"total":1e400})")
                                                              << QStringLiteral("Không tải được báo cáo");
        QTest::newRow("largest double is read") << 200 << QByteArray(R"({"total":1.7976931348623157e308})") << QString();
        // Too small is not too large: 1e-400 comes out as zero or next to it and is accepted.
        QTest::newRow("tiny number is read") << 200 << QByteArray(R"({"total":1e-400})") << QString();
    }
    void numberBeyondDoubleRange()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        const QString path = QStringLiteral("/api/reports/daily");
        scriptReply("GET", path, {{"status", status}, {"body", body.toStdString()}, {"content_type", "application/json"}});
        // Value and failure are both kept, since failureOf would drop the value that the readable
        // rows look at.
        std::optional<Json> value;
        std::optional<ApiException> e;
        try {
            value = runTask(client->getJson(path, QStringLiteral("Không tải được báo cáo")));
        } catch (const ApiException &failure) {
            e = failure;
        }
        if (message.isEmpty()) {
            QVERIFY(!e);
            // The total must still be a floating number, not a text or null put in its place.
            QVERIFY(value && (*value)["total"].is_number_float());
            return;
        }
        QVERIFY(e);
        QCOMPARE(e->message, message);
        QCOMPARE(e->statusCode, status);
        QVERIFY(!e->offline && !e->timeout);
    }

    void getBytes_returnsTheBodyOrTheCallersMessage()
    {
        const QString path = QStringLiteral("/api/export");
        // The bytes start a ZIP file and are no JSON. They have to come back exactly as sent,
        // without any decoding.
        scriptReply("GET", path, {{"status", 200}, {"body", "PK\x03\x04"}});
        QCOMPARE(runTask(client->getBytes(path, QStringLiteral("Không tải được tệp"))), QByteArray("PK\x03\x04"));
        scriptReply("GET", path, {{"status", 404}, {"body", {{"error", "Không có"}}}});
        const auto e = failureOf(client->getBytes(path, QStringLiteral("Không tải được tệp")));
        QVERIFY(e);
        // For a download the server's "Không có" is not looked at: the caller's text is used and
        // the code stays empty, unlike with the JSON calls in errorMapping.
        QCOMPARE(e->message, QStringLiteral("Không tải được tệp"));
        QCOMPARE(e->statusCode, 404);
        QCOMPARE(e->code, QString());
    }

    void coalesced_twoReadsShareOneRequest()
    {
        const QString path = QStringLiteral("/api/shifts/current");
        // The delay keeps the first read under way while the second begins; otherwise there would
        // be nothing to share.
        scriptReply("GET", path, {{"status", 200}, {"body", {{"id", "s1"}}}, {"delay_ms", 200}});
        // The request starts with this call and not when the task is awaited, so the second read
        // finds it already running. Its different failure text does not stop it from joining.
        auto first = client->getJsonCoalesced(path, QStringLiteral("Không tải được ca làm việc"));
        auto second = client->getJsonCoalesced(path, QStringLiteral("Khác"));
        QCOMPARE(jtext(runTask(std::move(first))["id"]), QStringLiteral("s1"));
        QCOMPARE(jtext(runTask(std::move(second))["id"]), QStringLiteral("s1"));
        QCOMPARE(int(requestsTo(path).size()), 1);

        // Once done, the next read sends again.
        scriptReply("GET", path, {{"status", 200}, {"body", {{"id", "s2"}}}});
        QCOMPARE(jtext(runTask(client->getJsonCoalesced(path, QStringLiteral("x")))["id"]), QStringLiteral("s2"));
        // Sharing ends with the reply: a finished result is not kept as a cache.
        QCOMPARE(int(requestsTo(path).size()), 2);
    }

    void coalesced_failureReachesEveryCaller()
    {
        const QString path = QStringLiteral("/api/shifts/current");
        scriptReply("GET", path, {{"status", 500}, {"body", "oops"}, {"delay_ms", 200}});
        auto first = client->getJsonCoalesced(path, QStringLiteral("Không tải được ca làm việc"));
        auto second = client->getJsonCoalesced(path, QStringLiteral("Khác"));
        const auto e1 = failureOf(std::move(first));
        const auto e2 = failureOf(std::move(second));
        QVERIFY(e1 && e2);
        QCOMPARE(e1->message, QStringLiteral("Không tải được ca làm việc"));
        // The second caller passed "Khác" but gets the text of the first, because the shared
        // failure is made once, by the read that was really sent.
        QCOMPARE(e2->message, QStringLiteral("Không tải được ca làm việc"));
        QCOMPARE(int(requestsTo(path).size()), 1);
    }

    void coalesced_readAfterBranchChange_sendsANewRequest()
    {
        const QString path = QStringLiteral("/api/shifts/current");
        // The reply for the first branch is held back for 300 ms, so that its read is still open
        // when the branch changes.
        scriptReply("GET", path, {{"status", 200}, {"body", {{"id", "a"}}}, {"delay_ms", 300}});
        scriptReply("GET", path, {{"status", 200}, {"body", {{"id", "b"}}}});
        client->setBranchId(QStringLiteral("sala"));
        auto before = client->getJsonCoalesced(path, QStringLiteral("x"));
        client->setBranchId(QStringLiteral("q1"));
        // Same path, but another branch: joining the open read would show one branch the shift of
        // the other.
        auto after = client->getJsonCoalesced(path, QStringLiteral("x"));
        // Awaited in the reverse order to show that neither read depends on the other and that
        // each gets its own answer.
        QCOMPARE(jtext(runTask(std::move(after))["id"]), QStringLiteral("b"));
        QCOMPARE(jtext(runTask(std::move(before))["id"]), QStringLiteral("a"));
        const Json sent = requestsTo(path);
        QCOMPARE(int(sent.size()), 2);
        // The first request carries the branch that was set when it began, not the one set later.
        QCOMPARE(jtext(sent[0]["headers"]["x-branch-id"]), QStringLiteral("sala"));
        QCOMPARE(jtext(sent[1]["headers"]["x-branch-id"]), QStringLiteral("q1"));
    }

    // A read begun once a write has been answered does not join one that left before it: the server
    // may have answered that one from before the write (a shift just opened, read as not open).
    void coalesced_readAfterAWrite_sendsANewRequest()
    {
        const QString path = QStringLiteral("/api/shifts/current");
        const QString open = QStringLiteral("/api/shifts/open");
        // With hold the sandbox keeps this reply until release is called, so the order of events
        // does not hang on timing. The first read takes this entry and the second read the next
        // one.
        scriptReply("GET", path, {{"status", 200}, {"body", {{"id", "before"}}}, {"hold", true}});
        scriptReply("GET", path, {{"status", 200}, {"body", {{"id", "after"}}}});
        scriptReply("POST", open, {{"status", 200}, {"body", {{"ok", true}}}});
        auto before = client->getJsonCoalesced(path, QStringLiteral("x"));
        QTRY_COMPARE(int(requestsTo(path).size()), 1); // on the server, held
        // The write begins and is answered while the first read is still held.
        runTask(client->postJson(open, Json::object()));
        auto after = client->getJsonCoalesced(path, QStringLiteral("x"));
        QCOMPARE(jtext(runTask(std::move(after))["id"]), QStringLiteral("after"));
        // One held reply is let go. The early read still ends with its own older answer; it is
        // merely not shared with later callers.
        QCOMPARE(sandbox::release("GET", path), 1);
        QCOMPARE(jtext(runTask(std::move(before))["id"]), QStringLiteral("before"));
        QCOMPARE(int(requestsTo(path).size()), 2);
    }

    void probe_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("sandbox") << true;
        QTest::newRow("closed port") << false;
    }
    void probe()
    {
        QFETCH(bool, listening);
        // The port is needed as a number in both rows, since the target text below is compared
        // with it.
        const int port = listening ? QUrl(sandbox::baseUrl()).port() : closedPort();
        client->setBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
        // Answered, not run out: a probe that waited for its 5 s limit would say TimeoutException.
        const Json r = runTask(client->probe());
        QStringList keys;
        for (auto it = r.begin(); it != r.end(); ++it)
            keys << qstr(it.key());
        // Names and order are both fixed here; the JSON type keeps keys in the order they were
        // added.
        QCOMPARE(keys, (QStringList{"ok", "target", "endpoint", "statusCode", "durationMs", "exceptionType"}));
        // A server that cannot be reached is an ordinary result with ok false, so probe() is not
        // expected to throw.
        QCOMPARE(r["ok"].get<bool>(), listening);
        QCOMPARE(r["statusCode"].get<int>(), listening ? 200 : 0);
        QCOMPARE(qstr(r["target"].get<std::string>()), QStringLiteral("127.0.0.1:%1").arg(port));
        QCOMPARE(jtext(r["endpoint"]), QStringLiteral("/health"));
        QCOMPARE(qstr(r["exceptionType"].get<std::string>()), listening ? QString() : QStringLiteral("SocketException"));
        // A probe leaves no trace, so whatever listens to apiTrace does not take it for one of the
        // app's own requests.
        QVERIFY(g_traces.isEmpty());
    }

    void probe_publicServer_targetsTheDefaultPort()
    {
        // Names ending in .invalid are reserved and never resolve, so the probe fails without
        // reaching any real server. The address names no port, and the target must still show 443,
        // the default of https.
        TilloraApiClient remote(QStringLiteral("https://127.0.0.2.invalid"), std::nullopt, std::nullopt);
        const Json r = runTask(remote.probe());
        QCOMPARE(qstr(r["target"].get<std::string>()), QStringLiteral("127.0.0.2.invalid:443"));
        QCOMPARE(r["ok"].get<bool>(), false);
    }
};

// As in the other tests, a main without a GUI. Its event loop also drives the RawPeer objects,
// which share the thread with the client.
QTEST_GUILESS_MAIN(TestApiClientHttp)
#include "tst_api_client_http.moc"
