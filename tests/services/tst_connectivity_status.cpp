#include "api_client.h"
#include "platform/log_hook.h"
#include "services/connectivity_status.h"

#include <QSignalSpy>
#include <QTest>

namespace {
ApiTrace trace(int status, QString path = QStringLiteral("/api/x"))
{
    ApiTrace t;
    t.method = QStringLiteral("GET");
    t.path = std::move(path);
    t.status = status;
    if (status == 0) {
        t.error = QStringLiteral("timeout");
        t.exceptionType = QStringLiteral("TimeoutException");
    }
    return t;
}
} // namespace

class TestConnectivityStatus : public QObject
{
    Q_OBJECT
    QList<LogHookEntry> m_logged;
    qint64 m_now = 0;

private slots:
    void init()
    {
        m_logged.clear();
        m_now = 1'700'000'000'000;
        LogHook::sink = [this](const LogHookEntry &e) { m_logged << e; };
    }
    void cleanup() { LogHook::sink = nullptr; }

    // Statuses in order (0: no response) and the state they leave.
    void sequences_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("healthy");
        QTest::addColumn<bool>("session");
        QTest::addColumn<QString>("reason");
        QTest::newRow("one call without response") << QList<int>{0} << true << true << true << "";
        QTest::newRow("two in a row") << QList<int>{0, 0} << false << true << true << "Mất kết nối máy chủ";
        QTest::newRow("a GET failing its three attempts") << QList<int>{0, 0, 0} << false << true << true
                                                          << "Mất kết nối máy chủ";
        QTest::newRow("an answer in between") << QList<int>{0, 200, 0} << true << true << true << "";
        QTest::newRow("a 404 brings the server back") << QList<int>{0, 0, 404} << true << true << true << "";
        QTest::newRow("two 500s") << QList<int>{500, 500} << true << true << true << "";
        QTest::newRow("three 500s") << QList<int>{500, 500, 500} << true << false << true
                                    << "Máy chủ đang gặp sự cố";
        QTest::newRow("a 404 resets the 5xx count") << QList<int>{500, 500, 404, 500} << true << true << true << "";
        QTest::newRow("no response resets the 5xx count") << QList<int>{500, 500, 0, 500} << true << true << true << "";
        QTest::newRow("healthy again below 500") << QList<int>{500, 503, 502, 200} << true << true << true << "";
        QTest::newRow("401 expires the sign-in") << QList<int>{401} << true << true << false
                                                 << "Phiên đăng nhập đã hết hạn";
        QTest::newRow("5xx leaves the sign-in expired") << QList<int>{401, 500} << true << true << false
                                                        << "Phiên đăng nhập đã hết hạn";
        QTest::newRow("any other answer below 500 restores it") << QList<int>{401, 403} << true << true << true << "";
        QTest::newRow("unreachable is named before the sign-in") << QList<int>{401, 0, 0} << false << true << false
                                                                 << "Mất kết nối máy chủ";
        QTest::newRow("failing is named before the sign-in") << QList<int>{401, 500, 500, 500} << true << false
                                                             << false << "Máy chủ đang gặp sự cố";
    }
    void sequences()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(bool, reachable);
        QFETCH(bool, healthy);
        QFETCH(bool, session);
        QFETCH(QString, reason);
        ConnectivityStatus status(nullptr);
        for (int s : statuses)
            status.onApiTrace(trace(s));
        QCOMPARE(status.serverReachable(), reachable);
        QCOMPARE(status.serverHealthy(), healthy);
        QCOMPARE(status.sessionValid(), session);
        QCOMPARE(status.canMutate(), reason.isEmpty());
        QCOMPARE(status.writeBlockReasonText(), reason);
        QCOMPARE(status.writeBlockReason().has_value(), !reason.isEmpty());
    }

    void lastProblemDescribesTheLatestFailure()
    {
        ConnectivityStatus status(nullptr);
        QVERIFY(!status.lastProblem().has_value());
        status.onApiTrace(trace(404, QStringLiteral("/api/tables?x=1")));
        QCOMPARE(status.lastProblemText(), QStringLiteral("GET /api/tables?x=1: HTTP 404"));
        status.onApiTrace(trace(200));
        QCOMPARE(status.lastProblemText(), QStringLiteral("GET /api/tables?x=1: HTTP 404"));
        ApiTrace noText = trace(0, QStringLiteral("/api/pay"));
        noText.method = QStringLiteral("POST");
        noText.error.reset();
        status.onApiTrace(noText);
        QCOMPARE(status.lastProblemText(), QStringLiteral("POST /api/pay: lỗi mạng"));
        status.onApiTrace(trace(0));
        QCOMPARE(status.lastProblemText(), QStringLiteral("GET /api/x: timeout"));
        status.onApiTrace(trace(502));
        QCOMPARE(status.lastProblemText(), QStringLiteral("GET /api/x: HTTP 502"));
    }

    // Lost and found are logged, at most one entry each 30 s.
    void transitionsAreLoggedAtMostEveryThirtySeconds()
    {
        ConnectivityStatus status(nullptr);
        status.setClock([this] { return m_now; });
        QSignalSpy reachableSpy(&status, &ConnectivityStatus::serverReachableChanged);
        QSignalSpy mutateSpy(&status, &ConnectivityStatus::canMutateChanged);

        status.onApiTrace(trace(0));
        status.onApiTrace(trace(0));
        status.onApiTrace(trace(0));
        QCOMPARE(m_logged.size(), 1);
        QCOMPARE(m_logged[0].eventType, QStringLiteral("network_offline"));
        QCOMPARE(m_logged[0].level, QStringLiteral("warn"));
        QCOMPARE(m_logged[0].title, QStringLiteral("Mất kết nối tới máy chủ"));
        QCOMPARE(m_logged[0].message,
                 QStringLiteral("Sau 2 request liên tiếp không chạm được server (TimeoutException)"));

        m_now += 29'000;
        status.onApiTrace(trace(404, QStringLiteral("/api/menu")));
        QVERIFY(status.serverReachable());
        QCOMPARE(m_logged.size(), 1); // too soon after the last entry

        status.onApiTrace(trace(0));
        status.onApiTrace(trace(0));
        m_now += 31'000;
        status.onApiTrace(trace(200, QStringLiteral("/api/menu")));
        QCOMPARE(m_logged.size(), 2);
        QCOMPARE(m_logged[1].eventType, QStringLiteral("network_online"));
        QCOMPARE(m_logged[1].level, QStringLiteral("info"));
        QCOMPARE(m_logged[1].title, QStringLiteral("Đã kết nối lại máy chủ"));
        QCOMPARE(m_logged[1].message, QStringLiteral("Request GET /api/menu nhận phản hồi HTTP 200"));
        QCOMPARE(reachableSpy.count(), 4);
        QCOMPARE(mutateSpy.count(), 4);
    }

    void missingExceptionTypeIsAQuestionMark()
    {
        ConnectivityStatus status(nullptr);
        status.setClock([this] { return m_now; });
        ApiTrace t = trace(0);
        t.exceptionType.reset();
        status.onApiTrace(t);
        status.onApiTrace(t);
        QCOMPARE(m_logged.size(), 1);
        QCOMPARE(m_logged[0].message, QStringLiteral("Sau 2 request liên tiếp không chạm được server (?)"));
    }

    // Not connected until the socket service reports a connection; never a reason to block writes.
    void socketStateNeverBlocksWrites()
    {
        ConnectivityStatus status(nullptr);
        QVERIFY(!status.socketConnected());
        QSignalSpy spy(&status, &ConnectivityStatus::socketConnectedChanged);
        status.setSocketConnected(true);
        QVERIFY(status.socketConnected());
        status.setSocketConnected(false);
        QVERIFY(!status.socketConnected());
        QVERIFY(status.canMutate());
        QVERIFY(!status.writeBlockReason().has_value());
        status.setSocketConnected(false);
        QCOMPARE(spy.count(), 2);
    }

    void aFailingLogSinkIsIgnored()
    {
        LogHook::sink = [](const LogHookEntry &) { throw std::runtime_error("log down"); };
        ConnectivityStatus status(nullptr);
        status.onApiTrace(trace(0));
        status.onApiTrace(trace(0));
        QVERIFY(!status.serverReachable());
    }
};

QTEST_GUILESS_MAIN(TestConnectivityStatus)
#include "tst_connectivity_status.moc"
