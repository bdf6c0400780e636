// ctest-label: integration
// The HTTP client over real HTTP against the sandbox: retries, time-outs, error mapping, decoding,
// shared reads and the probe.
#include "api_client.h"
#include "support/sandbox.h"

#include <QDateTime>
#include <QTcpServer>
#include <QThread>
#include <QtTest/QTest>
#include "support/run_task.h"

using Ms = std::chrono::milliseconds;

namespace {

QList<ApiTrace> g_traces;

void scriptReply(const QString &method, const QString &path, Json extra)
{
    Json request = {{"method", sstr(method)}, {"path", sstr(path)}};
    request.update(extra);
    sandbox::script(request);
}

// Requests the sandbox received for one path, oldest first.
Json requestsTo(const QString &path)
{
    Json out = Json::array();
    for (const Json &r : sandbox::requests()) {
        if (r["path"] == sstr(path))
            out.push_back(r);
    }
    return out;
}

qint64 requestTime(const Json &r)
{
    return QDateTime::fromString(qstr(r["time"].get<std::string>()), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// A local port where nothing listens.
int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const int port = server.serverPort();
    server.close();
    return port;
}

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

} // namespace

// A JSON value as text for comparisons: strings as they are, anything else written out.
[[maybe_unused]] static QString jtext(const Json &v)
{
    return v.is_string() ? qstr(v.get<std::string>()) : qstr(v.dump());
}

class TestApiClientHttp : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TilloraApiClient> client;

private Q_SLOTS:
    void init()
    {
        sandbox::reset();
        g_traces.clear();
        ApiHooks::apiTrace = [](const ApiTrace &t) { g_traces.append(t); };
        client = std::make_unique<TilloraApiClient>(sandbox::baseUrl(), std::nullopt, std::nullopt);
    }
    void cleanup()
    {
        client.reset();
        ApiHooks::apiTrace = nullptr;
        ApiHooks::traceSink = nullptr;
        ApiHooks::correlationId = nullptr;
        ApiHooks::extraHeaders = nullptr;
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
        client->setToken(token);
        client->setBranchId(branch);
        ApiHooks::correlationId = [] { return std::optional<QString>(QStringLiteral("corr-9")); };
        scriptReply("GET", "/api/echo", {{"status", 200}, {"body", {{"ok", true}}}});
        runTask(client->getJson(QStringLiteral("/api/echo"), QStringLiteral("x")));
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
        QCOMPARE(g_traces[0].correlationId.value_or(QString()), QStringLiteral("corr-9"));
    }

    void getJson_twoTimeoutsThenSuccess_retriesAfter250And500ms()
    {
        const QString path = QStringLiteral("/api/slow");
        scriptReply("GET", path, {{"status", 200}, {"body", {{"n", 1}}}, {"delay_ms", 900}, {"times", 2}});
        scriptReply("GET", path, {{"status", 200}, {"body", {{"n", 3}}}});
        const Json v = runTask(client->getJson(path + "?a=1", QStringLiteral("Không tải được"), Ms(300)));
        QCOMPARE(v["n"].get<int>(), 3);

        QCOMPARE(g_traces.size(), 3);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(g_traces[i].status, 0);
            QCOMPARE(g_traces[i].exceptionType.value_or(QString()), QStringLiteral("TimeoutException"));
            QCOMPARE(g_traces[i].error.value_or(QString()), QStringLiteral("timeout sau 0s"));
            QVERIFY(g_traces[i].durationMs >= 290);
        }
        QCOMPARE(g_traces[2].status, 200);
        QVERIFY(!g_traces[2].error);
        QCOMPARE(g_traces[2].path, path + "?a=1");

        const Json sent = requestsTo(path);
        QCOMPARE(int(sent.size()), 3);
        // Each attempt's gap is its 300 ms time-out plus the wait.
        const qint64 gap1 = requestTime(sent[1]) - requestTime(sent[0]);
        const qint64 gap2 = requestTime(sent[2]) - requestTime(sent[1]);
        QVERIFY2(gap1 >= 530 && gap1 < 1000, qPrintable(QString::number(gap1)));
        QVERIFY2(gap2 >= 780 && gap2 < 1300, qPrintable(QString::number(gap2)));
    }

    // A flow is not current while its read waits between attempts; every attempt still carries the id
    // the read started with.
    void getJson_retriesKeepTheCorrelationIdOfTheirStart()
    {
        const QString path = QStringLiteral("/api/slow");
        scriptReply("GET", path, {{"status", 200}, {"body", {{"n", 1}}}, {"delay_ms", 900}, {"times", 1}});
        scriptReply("GET", path, {{"status", 200}, {"body", {{"n", 2}}}});
        bool inFlow = true;
        ApiHooks::correlationId = [&inFlow] {
            return inFlow ? std::optional<QString>(QStringLiteral("flow-1")) : std::nullopt;
        };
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
        scriptReply("GET", path, {{"status", 200}, {"body", {{"n", 1}}}, {"delay_ms", 1500}, {"times", 3}});
        const auto e = failureOf(client->getJson(path, QStringLiteral("Không tải được ca làm việc"), Ms(1000)));
        QVERIFY(e);
        QVERIFY(e->timeout);
        QVERIFY(!e->offline);
        QCOMPARE(e->statusCode, 0);
        QCOMPARE(e->message, QStringLiteral("Không tải được ca làm việc quá thời gian chờ 1 giây. "
                                            "Vui lòng kiểm tra server/máy in rồi thử lại."));
        QCOMPARE(g_traces.size(), 3);
    }

    void getJson_serverError_isNotRetried()
    {
        const QString path = QStringLiteral("/api/broken");
        scriptReply("GET", path, {{"status", 500}, {"body", {{"error", "Lỗi máy chủ"}}}, {"times", 3}});
        const auto e = failureOf(client->getJson(path, QStringLiteral("Không tải được")));
        QVERIFY(e);
        QCOMPARE(e->message, QStringLiteral("Lỗi máy chủ"));
        QCOMPARE(e->statusCode, 500);
        QCOMPARE(int(requestsTo(path).size()), 1);
        QCOMPARE(g_traces.size(), 1);
        QCOMPARE(g_traces[0].error.value_or(QString()), QStringLiteral("HTTP 500"));
    }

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
        const auto e = failureOf(client->postJson(path, Json{{"amount", 1000}}, QStringLiteral("Không thanh toán được"),
                                                  Ms(300)));
        QVERIFY(e);
        QCOMPARE(e->timeout, !drop);
        QCOMPARE(e->offline, drop);
        QTest::qWait(900);
        // Also the transport must not replay a write whose connection closed before any reply.
        QCOMPARE(int(requestsTo(path).size()), 1);
        QCOMPARE(g_traces.size(), 1);
        // The request went out: whether it took effect is unknown, never "not recorded".
        QVERIFY2(e->message.contains(QStringLiteral("Kết quả thao tác CHƯA rõ")), qPrintable(e->message));
        QVERIFY(!e->message.contains(QStringLiteral("CHƯA được ghi nhận")));
    }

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
        QCOMPARE(g_traces.size(), method == "GET" ? 3 : 1);
        QCOMPARE(g_traces[0].exceptionType.value_or(QString()), QStringLiteral("SocketException"));
        QCOMPARE(g_traces[0].status, 0);
    }

    void droppedRead_keepsTheOfflineText()
    {
        const QString path = QStringLiteral("/api/flaky");
        scriptReply("GET", path, {{"drop", true}, {"times", 20}});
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
        QTest::newRow("null error falls to message") << 400 << R"({"error":null,"message":"M"})" << true << "M" << "";
        QTest::newRow("error object, its code") << 409 << R"({"error":{"code":"LOCKED"}})" << true
                                                << R"({"code":"LOCKED"})" << "LOCKED";
        QTest::newRow("empty error stays empty") << 422 << R"({"error":""})" << true << "" << "";
        QTest::newRow("html gives caller's text") << 502 << "<html>Bad gateway</html>" << true << "Không lưu được"
                                                  << "";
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
        const Json parsed = parseJson(body.toUtf8());
        scriptReply("POST", path,
                    {{"status", status}, {"body", parsed.is_discarded() ? Json(sstr(body)) : parsed}});
        const auto e = failureOf(client->postJson(path, nullptr, withMessage ? std::optional(QStringLiteral("Không lưu được"))
                                                                              : std::nullopt));
        QVERIFY(e);
        QCOMPARE(e->message, message);
        QCOMPARE(e->statusCode, status);
        QCOMPARE(e->code, code);
        QVERIFY(!e->offline && !e->timeout);
    }

    void decoding_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("json object") << 200 << R"({"a":1,"b":[true,null]})" << R"({"a":1,"b":[true,null]})";
        QTest::newRow("plain text") << 200 << "xin chào" << R"("xin chào")";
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
        Json request = {{"status", status}};
        if (!body.isEmpty())
            request["body"] = sstr(body);
        scriptReply("GET", path, request);
        QStringList lines;
        ApiHooks::traceSink = [&lines](const QString &line) { lines << line; };
        const Json v = runTask(client->getJson(path + "?x=1", QStringLiteral("x")));
        QCOMPARE(qstr(v.dump()), expected);
        QCOMPARE(lines, QStringList{QStringLiteral("GET /api/decode → %1").arg(status)});
    }

    void decoding_largeRepliesOnAWorker_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("chars");
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("65535 characters") << "a" << 65535 << false;
        QTest::newRow("65536 characters") << "a" << 65536 << true;
        // Characters, not bytes: three UTF-8 bytes each.
        QTest::newRow("65535 multi-byte characters") << "ệ" << 65535 << false;
        QTest::newRow("65536 multi-byte characters") << "ệ" << 65536 << true;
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
        scriptReply("GET", path, {{"status", 200}, {"body", sstr(text)}, {"content_type", "application/json"}});
        const Json v = runTask(client->getJson(path, QStringLiteral("x")));
        QCOMPARE(int(qstr(v.get<std::string>()).size()), chars - 2);
        QCOMPARE(TilloraApiClient::lastDecodeThread() != QThread::currentThreadId(), onWorker);
    }

    void getBytes_returnsTheBodyOrTheCallersMessage()
    {
        const QString path = QStringLiteral("/api/export");
        scriptReply("GET", path, {{"status", 200}, {"body", "PK\x03\x04"}});
        QCOMPARE(runTask(client->getBytes(path, QStringLiteral("Không tải được tệp"))), QByteArray("PK\x03\x04"));
        scriptReply("GET", path, {{"status", 404}, {"body", {{"error", "Không có"}}}});
        const auto e = failureOf(client->getBytes(path, QStringLiteral("Không tải được tệp")));
        QVERIFY(e);
        QCOMPARE(e->message, QStringLiteral("Không tải được tệp"));
        QCOMPARE(e->statusCode, 404);
        QCOMPARE(e->code, QString());
    }

    void coalesced_twoReadsShareOneRequest()
    {
        const QString path = QStringLiteral("/api/shifts/current");
        scriptReply("GET", path, {{"status", 200}, {"body", {{"id", "s1"}}}, {"delay_ms", 200}});
        auto first = client->getJsonCoalesced(path, QStringLiteral("Không tải được ca làm việc"));
        auto second = client->getJsonCoalesced(path, QStringLiteral("Khác"));
        QCOMPARE(jtext(runTask(std::move(first))["id"]), QStringLiteral("s1"));
        QCOMPARE(jtext(runTask(std::move(second))["id"]), QStringLiteral("s1"));
        QCOMPARE(int(requestsTo(path).size()), 1);

        // Once done, the next read sends again.
        scriptReply("GET", path, {{"status", 200}, {"body", {{"id", "s2"}}}});
        QCOMPARE(jtext(runTask(client->getJsonCoalesced(path, QStringLiteral("x")))["id"]), QStringLiteral("s2"));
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
        QCOMPARE(e2->message, QStringLiteral("Không tải được ca làm việc"));
        QCOMPARE(int(requestsTo(path).size()), 1);
    }

    void coalesced_readAfterBranchChange_sendsANewRequest()
    {
        const QString path = QStringLiteral("/api/shifts/current");
        scriptReply("GET", path, {{"status", 200}, {"body", {{"id", "a"}}}, {"delay_ms", 300}});
        scriptReply("GET", path, {{"status", 200}, {"body", {{"id", "b"}}}});
        client->setBranchId(QStringLiteral("sala"));
        auto before = client->getJsonCoalesced(path, QStringLiteral("x"));
        client->setBranchId(QStringLiteral("q1"));
        auto after = client->getJsonCoalesced(path, QStringLiteral("x"));
        QCOMPARE(jtext(runTask(std::move(after))["id"]), QStringLiteral("b"));
        QCOMPARE(jtext(runTask(std::move(before))["id"]), QStringLiteral("a"));
        const Json sent = requestsTo(path);
        QCOMPARE(int(sent.size()), 2);
        QCOMPARE(jtext(sent[0]["headers"]["x-branch-id"]), QStringLiteral("sala"));
        QCOMPARE(jtext(sent[1]["headers"]["x-branch-id"]), QStringLiteral("q1"));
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
        const int port = listening ? QUrl(sandbox::baseUrl()).port() : closedPort();
        client->setBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
        QElapsedTimer clock;
        clock.start();
        const Json r = runTask(client->probe());
        QVERIFY(clock.elapsed() < 5500);
        QStringList keys;
        for (auto it = r.begin(); it != r.end(); ++it)
            keys << qstr(it.key());
        QCOMPARE(keys, (QStringList{"ok", "target", "endpoint", "statusCode", "durationMs", "exceptionType"}));
        QCOMPARE(r["ok"].get<bool>(), listening);
        QCOMPARE(r["statusCode"].get<int>(), listening ? 200 : 0);
        QCOMPARE(qstr(r["target"].get<std::string>()), QStringLiteral("127.0.0.1:%1").arg(port));
        QCOMPARE(jtext(r["endpoint"]), QStringLiteral("/health"));
        QCOMPARE(qstr(r["exceptionType"].get<std::string>()), listening ? QString() : QStringLiteral("SocketException"));
        QVERIFY(g_traces.isEmpty());
    }

    void probe_publicServer_targetsTheDefaultPort()
    {
        TilloraApiClient remote(QStringLiteral("https://127.0.0.2.invalid"), std::nullopt, std::nullopt);
        const Json r = runTask(remote.probe());
        QCOMPARE(qstr(r["target"].get<std::string>()), QStringLiteral("127.0.0.2.invalid:443"));
        QCOMPARE(r["ok"].get<bool>(), false);
    }
};

QTEST_GUILESS_MAIN(TestApiClientHttp)
#include "tst_api_client_http.moc"
