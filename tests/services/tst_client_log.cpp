// ctest-label: integration
// Reports of unhandled errors reach the sandbox once per distinct error, at most 20 a minute, redacted.
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/client_log.h"
#include "services/system_log.h"
#include "support/sandbox.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

namespace {

Json clientLogs() { return sandbox::request("GET", "/__sandbox/client-logs").json; }

int uncaughtEntries()
{
    int n = 0;
    for (const auto &e : SystemLog::_queued())
        n += qstr(e["eventType"]) == "uncaught_exception" ? 1 : 0;
    return n;
}

int errorLines()
{
    return int(BlackBox::recentTrace().count("] error: "));
}

class Throwing : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::logic_error("handler failed");
        return QObject::event(e);
    }
};

} // namespace

class TestClientLog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void reportReachesServerRedacted();
    void sameErrorOnce();
    void twentyAMinute();
    void nothingWithoutApi();
    void toolkitOrigins();
    void escapingCoroutineFailure();
    void ignoredFailures_data();
    void ignoredFailures();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ApiService> m_api;
    QDateTime m_now;
    qint64 m_steady = 0;
};

void TestClientLog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("APPDATA", m_dir->path().toUtf8());
    SystemLog::_reset();
    BlackBox::_reset();
    ClientLog::_reset();
    m_now = QDateTime(QDate(2026, 3, 4), QTime(9, 0, 0));
    SystemLog::clock = [this] { return m_now; };
    m_steady = 5000;
    SystemLog::steadyClock = [this] { return m_steady; };
    sandbox::reset();
    sandbox::clearRequests();
    m_api = std::make_unique<ApiService>(sandbox::baseUrl(), std::nullopt, std::nullopt);
    ClientLog::api = m_api.get();
}

void TestClientLog::cleanup()
{
    ClientLog::_reset();
    SystemLog::_reset();
    SystemLog::clock = nullptr;
    SystemLog::steadyClock = nullptr;
    BlackBox::_reset();
    m_api.reset();
}

void TestClientLog::reportReachesServerRedacted()
{
    BlackBox::currentScreen = "retail";
    BlackBox::add("api", "POST /api/retail/checkout?pin=2468 200");
    ClientLog::report("Failed with Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.x", "StateError",
                      QString("#0 checkout (retail.cpp:10)"), "zone");
    QTRY_COMPARE(clientLogs().size(), 1u);
    const Json body = clientLogs()[0];
    QStringList keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys << qstr(it.key());
    QCOMPARE(keys, QStringList({"app", "version", "screen", "mirrored", "message", "stack", "breadcrumbs"}));
    QCOMPARE(qstr(body["screen"]), QString("retail|zone"));
    QCOMPARE(body["mirrored"], Json(true));
    QCOMPARE(qstr(body["message"]), QString("Failed with Authorization: [REDACTED] [REDACTED]"));
    QCOMPARE(qstr(body["stack"]), QString("#0 checkout (retail.cpp:10)"));
    QVERIFY(qstr(body["breadcrumbs"]).contains("pin=[REDACTED] 200"));
    QVERIFY(!qstr(body["breadcrumbs"]).contains("2468"));

    const auto entries = SystemLog::_queued();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(qstr(entries[0]["title"]), QString("Lỗi runtime chưa được bắt (zone)"));
    QCOMPARE(qstr(entries[0]["level"]), QString("error"));
    QCOMPARE(qstr(entries[0]["exceptionType"]), QString("StateError"));
    QVERIFY(BlackBox::recentTrace().endsWith("[retail] error: Failed with Authorization: [REDACTED] [REDACTED]"));
}

void TestClientLog::sameErrorOnce()
{
    for (int i = 0; i < 100; ++i)
        ClientLog::report(std::make_exception_ptr(std::runtime_error("mất bàn")), std::nullopt, "async");
    // Same first 200 characters: one error.
    const QString longText(200, 'z');
    ClientLog::report(longText + "A", "E", std::nullopt, "zone");
    ClientLog::report(longText + "B", "E", std::nullopt, "zone");
    QTRY_COMPARE(clientLogs().size(), 2u);
    QTest::qWait(100);
    QCOMPARE(clientLogs().size(), 2u);
    QCOMPARE(uncaughtEntries(), 2);
    QCOMPARE(errorLines(), 2);
    QCOMPARE(qstr(SystemLog::_queued()[0]["exceptionType"]), QString("std::runtime_error"));
    // Without a given stack, the current one is sent.
    QVERIFY(!qstr(clientLogs()[0]["stack"]).isEmpty());
}

void TestClientLog::twentyAMinute()
{
    for (int i = 1; i <= 25; ++i)
        ClientLog::report(QString("lỗi %1").arg(i), "E", QString(), "zone");
    QTRY_COMPARE(clientLogs().size(), 20u);
    QCOMPARE(errorLines(), 20);

    // Within the same window (60.9 s) the five stay dropped; after it they are reported once. The window
    // runs on the monotonic clock: the wall clock set back two hours meanwhile changes nothing.
    m_steady += 60900;
    m_now = m_now.addSecs(-7200);
    for (int i = 21; i <= 25; ++i)
        ClientLog::report(QString("lỗi %1").arg(i), "E", QString(), "zone");
    m_steady += 2000;
    for (int i = 1; i <= 25; ++i)
        ClientLog::report(QString("lỗi %1").arg(i), "E", QString(), "zone");
    QTRY_COMPARE(clientLogs().size(), 25u);
    QTest::qWait(100);
    QCOMPARE(clientLogs().size(), 25u);
    QCOMPARE(qstr(clientLogs()[24]["message"]), QString("lỗi 25"));
}

void TestClientLog::nothingWithoutApi()
{
    ClientLog::api = nullptr;
    ClientLog::report("display failed", "E", std::nullopt, "zone");
    QTest::qWait(100);
    QCOMPARE(clientLogs().size(), 0u);
    QCOMPARE(uncaughtEntries(), 0);
    QCOMPARE(errorLines(), 0);
}

void TestClientLog::toolkitOrigins()
{
    // An exception escaping an event handler is reported with what was being delivered.
    Throwing target;
    QEvent event(QEvent::User);
    const bool handled =
        ClientLog::guardedNotify([&] { return QCoreApplication::sendEvent(&target, &event); }, &target, &event);
    QVERIFY(!handled);

    // A QML error carries no description of what the engine was doing: the toolkit word.
    QQmlEngine engine;
    ClientLog::installQmlHooks(&engine);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nQtObject { Component.onCompleted: undefinedThing.call() }", QUrl("qrc:/t.qml"));
    std::unique_ptr<QObject> object(component.create());

    QTRY_COMPARE(clientLogs().size(), 2u);
    const Json logs = clientLogs();
    QCOMPARE(qstr(logs[0]["screen"]), QString("boot|while delivering User to QObject"));
    QCOMPARE(qstr(logs[0]["message"]), QString("handler failed"));
    QCOMPARE(qstr(logs[1]["screen"]), QString("boot|qt"));
    QVERIFY(qstr(logs[1]["message"]).contains("undefinedThing"));
    QCOMPARE(qstr(SystemLog::_queued()[1]["title"]), QString("Lỗi runtime chưa được bắt (qt)"));
}

void TestClientLog::escapingCoroutineFailure()
{
    auto failing = []() -> QCoro::Task<> {
        co_await QCoro::sleepFor(5ms);
        throw std::runtime_error("không ai chờ");
    };
    ClientLog::watch(failing());
    QTRY_COMPARE(clientLogs().size(), 1u);
    QCOMPARE(qstr(clientLogs()[0]["screen"]), QString("boot|async"));
    QCOMPARE(qstr(clientLogs()[0]["message"]), QString("không ai chờ"));
}

// Failures the rules ignore: server and connection failures stay in the log; anything else (a fault of
// the client) is reported like an unhandled error, under the name of what failed.
void TestClientLog::ignoredFailures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("reports");
    QTest::newRow("server failure") << 0 << 0;
    QTest::newRow("client fault") << 1 << 1;
    QTest::newRow("not a std exception") << 2 << 1;
}

void TestClientLog::ignoredFailures()
{
    QFETCH(int, kind);
    QFETCH(int, reports);
    std::exception_ptr error;
    if (kind == 0)
        error = std::make_exception_ptr(ApiException(QStringLiteral("Không kết nối được máy chủ"), 0, {}, true));
    else if (kind == 1)
        error = std::make_exception_ptr(std::logic_error("bad index"));
    else
        error = std::make_exception_ptr(7);
    ClientLog::reportIgnored(error, QStringLiteral("customer display settings"));
    QCOMPARE(uncaughtEntries(), reports);
    if (reports) {
        QTRY_COMPARE(clientLogs().size(), 1u);
        QCOMPARE(qstr(clientLogs()[0]["screen"]).section('|', 1), QString("customer display settings"));
    }
}

QTEST_GUILESS_MAIN(TestClientLog)
#include "tst_client_log.moc"
